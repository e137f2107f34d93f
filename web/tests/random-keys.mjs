// Keys at random for the tests, from a seed (the same keys every time), by
// puppeteer's names of keys, and the lines they make at a console: a model
// of the console's line editing of the tests' own, written apart from the
// page's, so that the page's keys and editor are both checked against it.

// A 32-bit xorshift generator: numbers in [0, 1).
export function generator(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 2 ** 32;
  };
}

// The keys other than characters, and how often each comes against the
// characters' weight of 60.
const KEY_WEIGHTS = [
  ['Backspace', 8],
  ['Delete', 5],
  ['ArrowLeft', 9],
  ['ArrowRight', 6],
  ['Home', 3],
  ['End', 3],
  ['ArrowUp', 2],
  ['ArrowDown', 2],
  ['Tab', 1],
];
const CHARACTER_WEIGHT = 60;
const TOTAL = KEY_WEIGHTS.reduce((sum, [, weight]) => sum + weight, CHARACTER_WEIGHT);

// `count` keys in `lines` lines, each ended by Enter; the characters are
// drawn from `characters` (a string).
export function randomKeys(seed, count, { characters, lines = 1 }) {
  const next = generator(seed);
  const alphabet = [...characters];
  const keys = [];
  const perLine = Math.floor(count / lines) - 1;
  for (let line = 0; line < lines; line += 1) {
    for (let i = 0; i < perLine; i += 1) {
      let pick = next() * TOTAL;
      if (pick < CHARACTER_WEIGHT) {
        keys.push(alphabet[Math.floor(next() * alphabet.length)]);
        continue;
      }
      pick -= CHARACTER_WEIGHT;
      for (const [key, weight] of KEY_WEIGHTS) {
        if (pick < weight) {
          keys.push(key);
          break;
        }
        pick -= weight;
      }
    }
    keys.push('Enter');
  }
  return keys;
}

// The lines that `keys` make at the console, each without its line end: a
// character goes in at the cursor, Backspace and Delete take one off before
// and under it, ←, →, Home and End move it, ↑ and ↓ go through the run's
// earlier lines (none empty, none twice in a row) and back to the line being
// typed, Tab is a tab character, Enter ends the line wherever the cursor is.
export function linesOf(keys) {
  const lines = [];
  const history = [];
  let before = [];
  let after = [];
  let recalled = 0;
  let draft = [];
  const recall = (line) => {
    before = [...line];
    after = [];
  };
  for (const key of keys) {
    if (key === 'Enter') {
      const line = [...before, ...after].join('');
      lines.push(line);
      if (line !== '' && history.at(-1) !== line) history.push(line);
      recalled = history.length;
      before = [];
      after = [];
      draft = [];
    } else if (key === 'Backspace') {
      before.pop();
    } else if (key === 'Delete') {
      after.shift();
    } else if (key === 'ArrowLeft') {
      if (before.length > 0) after.unshift(before.pop());
    } else if (key === 'ArrowRight') {
      if (after.length > 0) before.push(after.shift());
    } else if (key === 'Home') {
      after = [...before, ...after];
      before = [];
    } else if (key === 'End') {
      before = [...before, ...after];
      after = [];
    } else if (key === 'ArrowUp') {
      if (recalled > 0) {
        if (recalled === history.length) draft = [...before, ...after];
        recalled -= 1;
        recall(history[recalled]);
      }
    } else if (key === 'ArrowDown') {
      if (recalled < history.length) {
        recalled += 1;
        recall(recalled === history.length ? draft : history[recalled]);
      }
    } else if (key === 'Tab') {
      before.push('\t');
    } else {
      before.push(key);
    }
  }
  return lines;
}
