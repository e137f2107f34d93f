// The console's line editing on its own: keys in, echo and lines out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { KEY, LineEditor } from '../site/console-input.mjs';
import { STOP, inputText, keyInput } from '../site/keys.mjs';
import { linesOf, randomKeys } from './random-keys.mjs';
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
  const seen = typed('1', '\x1bOP', '\x1b[15~', '\x1b[2~', '\x1bOD', '\x1b', '2', '\t', '\r');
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

// Keys as the browser reports them (KeyboardEvent's fields), and what the
// page gives the console for them.
const press = (key, fields = {}) => ({ key, code: '', keyCode: 0, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, isComposing: false, ...fields });
const ctrlKey = (letter, fields = {}) => press(letter.toLowerCase(), { code: `Key${letter}`, ctrlKey: true, ...fields });

test('each key gives its bytes once; Ctrl+C stops unless text is selected; the browser keeps its own keys', () => {
  for (const [what, event, expected, state = {}] of [
    ['Enter', press('Enter'), '\r'],
    ['Shift+Enter', press('Enter', { shiftKey: true }), '\r'],
    ['Backspace', press('Backspace'), '\x7f'],
    ['Ctrl+Backspace', press('Backspace', { ctrlKey: true }), '\x7f'],
    ['Alt+Backspace, taken and dropped', press('Backspace', { altKey: true }), ''],
    ['←', press('ArrowLeft'), '\x1b[D'],
    ['→', press('ArrowRight'), '\x1b[C'],
    ['Home', press('Home'), '\x1b[H'],
    ['End', press('End'), '\x1b[F'],
    ['Delete', press('Delete'), '\x1b[3~'],
    ['↑', press('ArrowUp'), '\x1b[A'],
    ['↓', press('ArrowDown'), '\x1b[B'],
    ['Shift+←, taken and dropped', press('ArrowLeft', { shiftKey: true }), ''],
    ['Alt+←, taken and dropped (not the browser\'s Back)', press('ArrowLeft', { altKey: true }), ''],
    ['Tab', press('Tab'), '\t'],
    ['Shift+Tab leaves', press('Tab', { shiftKey: true }), null],
    ['Tab after Escape leaves', press('Tab'), null, { leaving: true }],
    ['Ctrl+Z', ctrlKey('Z'), '\x1a'],
    ['Ctrl+D', ctrlKey('D'), '\x04'],
    ['Ctrl+H', ctrlKey('H'), '\b'],
    ['Ctrl+C, nothing selected', ctrlKey('C'), STOP],
    ['Ctrl+C on a Russian layout', press('с', { code: 'KeyC', ctrlKey: true }), STOP],
    ['Ctrl+C, text selected: the browser copies', ctrlKey('C'), null, { selected: true }],
    ['Ctrl+V: the browser pastes', ctrlKey('V'), null],
    ['Ctrl+Shift+C', ctrlKey('C', { shiftKey: true }), null],
    ['Cmd+C', press('c', { code: 'KeyC', metaKey: true }), null],
    ['a', press('a', { code: 'KeyA' }), 'a'],
    ['Shift+A', press('A', { code: 'KeyA', shiftKey: true }), 'A'],
    ['Я', press('Я'), 'Я'],
    ['a character outside the BMP', press('\u{1f600}'), '\u{1f600}'],
    ['a space', press(' ', { code: 'Space' }), ' '],
    ['AltGr+Q on a German layout: an input event', press('@', { code: 'KeyQ', ctrlKey: true, altKey: true }), null],
    ['Alt+a', press('a', { code: 'KeyA', altKey: true }), null],
    ['a key of an IME', press('Process', { keyCode: 229 }), null],
    ['a key within a composition', press('a', { isComposing: true }), null],
    ['a dead key', press('Dead'), null],
    ['Escape', press('Escape'), null],
    ['F5', press('F5'), null],
    ['Shift alone', press('Shift', { shiftKey: true }), null],
  ]) {
    assert.equal(keyInput(event, state), expected, what);
  }
});

test('input events: inserted text is typed, each line break an Enter; a composition\'s steps are left to its end', () => {
  for (const [inputType, data, expected] of [
    ['insertText', 'ab', 'ab'],
    ['insertText', '12\n34\n', '12\r34\r'],
    ['insertText', '1\r\n2\r3', '1\r2\r3'],
    ['insertReplacementText', 'word', 'word'],
    ['insertFromPaste', 'x\ny', 'x\ry'],
    ['insertFromDrop', 'z', 'z'],
    ['insertText', null, ''],
    ['insertLineBreak', null, '\r'],
    ['insertParagraph', null, '\r'],
    ['deleteContentBackward', null, '\x7f'],
    ['deleteContentForward', null, '\x1b[3~'],
    ['insertCompositionText', 'пр', null],
    ['insertFromComposition', 'при', null],
    ['deleteCompositionText', null, null],
    ['historyUndo', null, ''],
    ['deleteWordBackward', null, ''],
    ['formatBold', null, ''],
  ]) {
    assert.equal(inputText(inputType, data), expected, `${inputType} ${JSON.stringify(data)}`);
  }
  // "12\n34\n" inserted at once hands over two lines.
  assert.deepEqual(typed(inputText('insertText', '12\n34\n')).lines, ['12\r\n', '34\r\n']);
});

test('the buttons\' keys are the editor\'s: Enter, Backspace, Ctrl+Z and Ctrl+D', () => {
  const seen = typed('12', KEY.backspace, '4', KEY['ctrl-z'], KEY.enter, KEY['ctrl-d']);
  assert.deepEqual(seen, { echo: '124^Z\r\n'.replace('124', '12\b \b4'), lines: ['14\x1a\r\n'], ended: true });
});

// Keys at random, as the page gives them to the editor, against the tests'
// own model of the console: the same lines, and the echo of each leaves the
// line on a screen of 12 columns as it was handed over.
test('keys at random give the lines of a console, and the screen shows each as handed over', () => {
  const CODES = { Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab' };
  for (const seed of [1, 2, 3]) {
    const keys = randomKeys(seed, 3000, { characters: 'ab,.3 9Я\u{1f600}', lines: 30 });
    const expected = linesOf(keys);
    const lines = [];
    let echo = '';
    const screens = [];
    const editor = new LineEditor({
      echo: (text) => {
        echo += text;
      },
      deliver: (bytes) => {
        lines.push(decoder.decode(bytes));
        screens.push(echo);
        echo = '';
      },
      end() {},
    });
    for (const key of keys) {
      const data = keyInput(press(key, { code: CODES[key] ?? '' }));
      assert.equal(typeof data, 'string', key);
      editor.key(data);
    }
    assert.deepEqual(lines, expected.map((line) => `${line}\r\n`), `seed ${seed}`);
    for (const [i, line] of expected.entries()) {
      const cells = [...line.replace(/\t/g, '^I')];
      const rows = [];
      for (let at = 0; at < cells.length; at += 12) rows.push(cells.slice(at, at + 12).join('').trimEnd());
      while (rows.at(-1) === '') rows.pop();
      assert.deepEqual(screenRows(screens[i], 12), rows, `seed ${seed}, line ${i}`);
    }
  }
});
