// The console's line editing on its own: keys in, echo and lines out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineEditor } from '../site/console-input.mjs';
import { screenRows } from './screen.mjs';

const decoder = new TextDecoder();

// What the keys give: the echo, the lines handed over (as text, bytes kept
// as Latin-1 where they are not text), and whether the input ended.
function typed(...keys) {
  const seen = { echo: '', lines: [], ended: false };
  const editor = new LineEditor({
    echo: (text) => {
      seen.echo += text;
    },
    deliver: (bytes) => seen.lines.push(decoder.decode(bytes)),
    end: () => {
      seen.ended = true;
    },
  });
  for (const key of keys) editor.key(key);
  return seen;
}

test('Enter hands the line over with CR LF, and moves the cursor to the next line', () => {
  assert.deepEqual(typed('1', '2', '\r'), { echo: '12\r\n', lines: ['12\r\n'], ended: false });
  assert.deepEqual(typed('\r'), { echo: '\r\n', lines: ['\r\n'], ended: false });
});

test('Backspace takes the last character off the line and off the screen', () => {
  const seen = typed('1', '2', 'x', '\x7f', '3', '\r');
  assert.equal(seen.echo, '12x\b \b3\r\n');
  assert.deepEqual(seen.lines, ['123\r\n']);
  // Ctrl+H too; nothing to take off an empty line.
  assert.deepEqual(typed('\x7f', '\b', 'a', '\b', '\r').lines, ['\r\n']);
  // A character outside the Basic Multilingual Plane is one character.
  assert.deepEqual(typed('a\u{1f600}', '\x7f', '\r').lines, ['a\r\n']);
});

test('Ctrl+Z is the byte 26, echoed as ^Z, and Backspace takes both cells of it', () => {
  const seen = typed('\x1a', '\r');
  assert.equal(seen.echo, '^Z\r\n');
  assert.deepEqual(seen.lines, ['\x1a\r\n']);
  const edited = typed('1', '\x1a', '\x7f', '\r');
  assert.equal(edited.echo, '1^Z\b\b  \b\b\r\n');
  assert.deepEqual(edited.lines, ['1\r\n']);
});

test('Ctrl+D ends the input at the start of a line, and hands the line over within one', () => {
  assert.deepEqual(typed('\x04'), { echo: '', lines: [], ended: true });
  assert.deepEqual(typed('12', '\x04'), { echo: '12', lines: ['12'], ended: false });
  // Nothing after the end is taken.
  assert.deepEqual(typed('1\r\x04', '2\r'), { echo: '1\r\n', lines: ['1\r\n'], ended: true });
});

test('pasted text: each line break is an Enter, and a long line comes over whole', () => {
  const long = 'ab,3.'.repeat(1 << 18);
  const seen = typed(`${long}\r3,3\rrest`);
  assert.deepEqual(seen.lines, [`${long}\r\n`, '3,3\r\n']);
  assert.equal(seen.echo, `${long}\r\n3,3\r\nrest`);
});

test('function keys and other sequences are dropped; other control characters echo in caret form', () => {
  const seen = typed('1', '\x1bOP', '\x1b[15~', '\x1b[2~', '\x1b', '2', '\t', '\r');
  assert.deepEqual(seen.lines, ['12\t\r\n']);
  assert.equal(seen.echo, '12^I\r\n');
});

const LEFT = '\x1b[D';
const RIGHT = '\x1b[C';
const HOME = '\x1b[H';
const END = '\x1b[F';
const DELETE = '\x1b[3~';
const UP = '\x1b[A';
const DOWN = '\x1b[B';

// Editing keys: the line handed over, and the screen the echo leaves at 12
// columns (so that the line wraps), the row where the cursor stands marked
// by the screen's own model.
test('←, →, Home, End and Delete edit within the line; the program gets only the finished line', () => {
  for (const [keys, line] of [
    [['13', LEFT, '2', '\r'], '123'],
    [['abc', HOME, 'x', END, 'y', '\r'], 'xabcy'],
    [['abc', LEFT, LEFT, DELETE, '\r'], 'ac'],
    [['abc', LEFT, '\x7f', '\r'], 'ac'],
    [['abc', HOME, '\x7f', DELETE, DELETE, DELETE, DELETE, '\r'], ''],
    [['ab', LEFT, LEFT, LEFT, RIGHT, RIGHT, RIGHT, RIGHT, 'c', '\r'], 'abc'],
    [['a\u{1f600}b', LEFT, LEFT, DELETE, '\r'], 'ab'],
    [['a\x1ab', LEFT, LEFT, DELETE, '\r'], 'ab'],
    // The older cursor keys' mode.
    [['ab', '\x1bOD', 'x', '\x1bOH', 'y', '\r'], 'yaxb'],
    // Ctrl+D within a line hands it over whole, wherever the cursor is.
    [['abc', HOME, '\x04'], 'abc'],
  ]) {
    const seen = typed(...keys);
    assert.deepEqual(seen.lines, [line + (keys.at(-1) === '\r' ? '\r\n' : '')], JSON.stringify(keys));
    // The echo leaves the line on the screen as it was handed over.
    const rows = screenRows(seen.echo, 12);
    assert.equal(rows.join(''), line.replace(/\x1a/g, '^Z'), JSON.stringify(keys));
  }
});

test('an edit in the middle of a line that wraps leaves the screen as the line stands', () => {
  const long = 'abcdefghijklmnopqrstuvwxyz';
  const seen = typed(long, ...Array(20).fill(LEFT), 'XY', DELETE, ...Array(3).fill(LEFT), '\x7f', '\r');
  const line = 'abcdfXYhijklmnopqrstuvwxyz';
  assert.deepEqual(seen.lines, [`${line}\r\n`]);
  assert.deepEqual(screenRows(seen.echo, 12), [line.slice(0, 12), line.slice(12, 24), line.slice(24)]);
});

test('↑ and ↓ bring back the earlier lines of the run, and ↓ past the newest the line being typed', () => {
  const seen = typed('12\r', '34\r', 'x', UP, '\r', UP, UP, UP, '\r', UP, UP, DOWN, DOWN, DOWN, '\r');
  assert.deepEqual(seen.lines, ['12\r\n', '34\r\n', '34\r\n', '12\r\n', '\r\n']);
  // A recalled line may be edited before it is handed over; nothing before
  // the first line.
  assert.deepEqual(typed(UP, 'a\r', UP, '\x7fb\r').lines, ['a\r\n', 'b\r\n']);
  // The screen shows the recalled line in place of the longer one typed.
  const replaced = typed('7\r', 'abcdef', UP);
  assert.deepEqual(screenRows(replaced.echo, 80), ['7', '7']);
});

test('10,000 presses of Backspace take the line off, and no more', () => {
  const seen = typed('12345', ...Array(10_000).fill('\x7f'), '6\r');
  assert.deepEqual(seen.lines, ['6\r\n']);
  assert.deepEqual(screenRows(seen.echo, 80), ['6']);
});

test('typed text is handed over in UTF-8', () => {
  const editor = new LineEditor({ echo() {}, deliver: (bytes) => assert.deepEqual([...bytes], [0xd0, 0xaf, 13, 10]), end() {} });
  editor.key('\u042f\r');
});
