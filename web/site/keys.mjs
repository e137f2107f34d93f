// The page's one way in to the console: a text box of the page's own
// (#console-input, in the terminal's place: an editable element, which
// browsers take for no form field, so that it costs the page's start
// nothing, where a textarea costs chromium some 4 ms before the first
// caption) that has the focus whichever
// screen shows the run, the early screen or the terminal, from the run's
// start on. Every key, input event, paste and button goes from here to the
// console's line editor (console-input.mjs) as the bytes of KEY; the screens
// only draw. As the box never changes, nothing typed while the terminal
// takes over from the early screen is lost, reordered or given twice.
//
// - The editing keys (Enter, Backspace, Delete, ←, →, Home, End, ↑, ↓) and
//   Tab give their bytes; Ctrl and a letter its control character (Ctrl+D,
//   Ctrl+Z, …), but for Ctrl+V, which pastes, and Ctrl+C.
// - Ctrl+C copies when text is selected on the screen, and otherwise stops
//   the run, as a console's interrupt does.
// - Escape and then Tab, or Shift+Tab, leaves the box for the page.
// - Text that comes as input events (pickers, dictation, handwriting,
//   composition once it ends) and pasted text is typed, each line break an
//   Enter.
// - The row of buttons gives Enter, Backspace, Ctrl+Z, Ctrl+D and Stop.
// Keys with Alt or Meta (Cmd), and the function keys, are the browser's.
import { KEY, typedText } from './console-input.mjs';

// What a key gives for the run's interrupt, in place of bytes.
export const STOP = Symbol('stop');

// The keys that give the same bytes with or without Shift and Ctrl, and
// those that give them only alone (with a modifier they are taken and
// dropped, as a console drops the sequences it does not know).
const ANY_WAY = { Enter: KEY.enter, Backspace: KEY.backspace };
const ALONE = {
  ArrowLeft: KEY.left,
  ArrowRight: KEY.right,
  Home: KEY.home,
  End: KEY.end,
  Delete: KEY.delete,
  ArrowUp: KEY.up,
  ArrowDown: KEY.down,
};
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock']);

// What a key pressed gives the console (KeyboardEvent's fields): its bytes,
// STOP, '' for a key taken and dropped, or null for a key left to the
// browser (a character with Alt or AltGr, a dead key and composition come
// back as input events). `selected`: whether text is selected on the
// screen; `leaving`: whether Escape came just before.
export function keyInput(event, { selected = false, leaving = false } = {}) {
  if (event.isComposing || event.keyCode === 229 || event.metaKey) return null;
  const { key, code } = event;
  if (key === 'Tab') return leaving || event.shiftKey || event.ctrlKey || event.altKey ? null : KEY.tab;
  if (event.ctrlKey && !event.altKey && !event.shiftKey && /^Key[A-Z]$/.test(code)) {
    if (code === 'KeyV') return null;
    if (code === 'KeyC') return selected ? null : STOP;
    return String.fromCharCode(code.charCodeAt(3) - 64);
  }
  if (key in ANY_WAY) return event.altKey ? '' : ANY_WAY[key];
  if (key in ALONE) return event.ctrlKey || event.altKey || event.shiftKey ? '' : ALONE[key];
  if (!event.ctrlKey && !event.altKey && [...key].length === 1) return key;
  return null;
}

// What an input event of the box gives the console (its inputType and
// data): text, '' for an edit of the box that is nothing to the console, or
// null for the steps of a composition, whose text comes at its end.
const INSERTED = new Set(['insertText', 'insertReplacementText', 'insertFromPaste', 'insertFromDrop', 'insertFromYank']);
const COMPOSING = new Set(['insertCompositionText', 'insertFromComposition', 'deleteCompositionText']);
export function inputText(inputType, data) {
  if (COMPOSING.has(inputType)) return null;
  if (INSERTED.has(inputType)) return typedText(data ?? '');
  if (inputType === 'insertLineBreak' || inputType === 'insertParagraph') return KEY.enter;
  if (inputType === 'deleteContentBackward') return KEY.backspace;
  if (inputType === 'deleteContentForward') return KEY.delete;
  return '';
}

// What each button of the row gives: data-key is the key's name in KEY.
const buttonInput = (name) => (name === 'stop' ? STOP : KEY[name]);

// input: the box; place: the screens' element, which holds it; buttons: the
// element of the buttons with data-key; typed(data): console input; stop():
// the run's interrupt; selected(): the text selected on the screen ('' for
// none). Gives focus(), which focuses the box at the next frame.
export function attachKeys({ input, place, buttons, typed, stop, selected }) {
  let leaving = false;
  let composing = false;
  const give = (data) => {
    if (data === STOP) stop();
    else if (data !== '') typed(data);
  };
  const focus = () => input.focus({ preventScroll: true });
  // The box holds nothing of its own between keys, but for a composition
  // under way and the text made ready for a copy.
  const empty = () => {
    if (!composing && input.firstChild !== null) input.textContent = '';
    input.classList.remove('under-mouse');
    input.style.left = '';
    input.style.top = '';
  };

  input.addEventListener('keydown', (event) => {
    empty();
    if (event.key === 'Escape') {
      leaving = true;
      return;
    }
    const text = selected();
    const data = keyInput(event, { selected: text !== '', leaving });
    if (!MODIFIERS.has(event.key)) leaving = false;
    if (data === null) {
      // A copy (Ctrl+C, Cmd+C) copies what the box has selected: the
      // screen's selection.
      if (text !== '' && (event.ctrlKey || event.metaKey) && event.code === 'KeyC') hold(text);
      return;
    }
    event.preventDefault();
    give(data);
  });
  // An editable element's input events carry their text as data, or, for a
  // drop, a paste or a replacement, in dataTransfer.
  const dataOf = (event) => event.data ?? event.dataTransfer?.getData('text/plain') ?? null;
  input.addEventListener('beforeinput', (event) => {
    const data = inputText(event.inputType, dataOf(event));
    // One that cannot be cancelled is taken as it comes (input).
    if (data === null || !event.cancelable) return;
    event.preventDefault();
    give(data);
  });
  // Input that came without a beforeinput that took it.
  input.addEventListener('input', (event) => {
    const data = composing || event.isComposing ? null : inputText(event.inputType, dataOf(event));
    if (data !== null) give(data);
    empty();
  });
  input.addEventListener('compositionstart', () => {
    composing = true;
  });
  input.addEventListener('compositionend', (event) => {
    composing = false;
    give(typedText(event.data ?? ''));
    empty();
  });
  input.addEventListener('paste', (event) => {
    event.preventDefault();
    give(typedText(event.clipboardData?.getData('text/plain') ?? ''));
  });
  input.addEventListener('copy', (event) => {
    const text = selected();
    if (text === '') return;
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  });
  input.addEventListener('blur', empty);

  // The screen's selection in the box, selected, for the browser's copy.
  function hold(text) {
    input.textContent = text;
    const range = document.createRange();
    range.selectNodeContents(input);
    const selection = document.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  // A press on the screen gives the box the focus (the screens take no
  // focus; the terminal keeps its selection by itself). A right button
  // press over a selection brings the box, holding it, under the mouse, so
  // that the browser's menu there can copy it and paste.
  place.addEventListener('mousedown', (event) => {
    if (event.target === input) return;
    event.preventDefault();
    focus();
    const text = selected();
    if (event.button !== 2 || text === '') return;
    const box = place.getBoundingClientRect();
    input.style.left = `${event.clientX - box.left - 10}px`;
    input.style.top = `${event.clientY - box.top - 10}px`;
    input.classList.add('under-mouse');
    hold(text);
  });
  place.addEventListener('focusin', (event) => {
    if (event.target !== input) focus();
  });

  for (const button of buttons.querySelectorAll('button[data-key]')) {
    // A button pressed on a touch screen leaves the focus, and the
    // on-screen keyboard, with the box.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      give(buttonInput(button.dataset.key));
      focus();
    });
  }

  return {
    // At the next frame: focusing lays the page out, which the run's start
    // need not wait for.
    focus() {
      requestAnimationFrame(() => {
        if (input.getClientRects().length > 0) focus();
      });
    },
  };
}
