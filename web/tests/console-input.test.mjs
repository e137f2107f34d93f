// The console's line editing on its own: keys in, echo and lines out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineEditor } from '../site/console-input.mjs';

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
  assert.equal(edited.echo, '1^Z\b \b\b \b\r\n');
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

test('cursor and function keys are dropped; other control characters echo in caret form', () => {
  const seen = typed('1', '\x1b[D', '\x1bOP', '\x1b[15~', '\x1b', '2', '\t', '\r');
  assert.deepEqual(seen.lines, ['12\t\r\n']);
  assert.equal(seen.echo, '12^I\r\n');
});

test('typed text is handed over in UTF-8', () => {
  const editor = new LineEditor({ echo() {}, deliver: (bytes) => assert.deepEqual([...bytes], [0xd0, 0xaf, 13, 10]), end() {} });
  editor.key('\u042f\r');
});
