// The keys of the terminal that are the page's rather than the console's,
// and the row of buttons for the keys an on-screen keyboard lacks.
//
// - Ctrl+V pastes (the browser pastes into the terminal when xterm leaves
//   the key alone).
// - Ctrl+C copies when text is selected on the screen, and otherwise stops
//   the run, as a console's interrupt does.
// - Tab is the console's (a tab character in the answer). Escape and then
//   Tab, or Shift+Tab, leaves the terminal for the page.
// Everything else the terminal turns into the console's input: keys, and
// text that comes as input events (pickers, dictation, handwriting,
// composition), all through xterm's onData.
const ctrlOnly = (event) => event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;

// The buttons' keys: what each gives the console.
const BUTTON_KEYS = { enter: '\r', backspace: '\x7f', 'ctrl-z': '\x1a', 'ctrl-d': '\x04' };

// term: the xterm Terminal; typed(data): console input; stop(): the run's
// interrupt; buttons: the element holding buttons with data-key.
export function attachKeys(term, { typed, stop, buttons }) {
  let leaving = false;
  term.attachCustomKeyEventHandler((event) => {
    if (ctrlOnly(event) && event.code === 'KeyV') return false;
    if (ctrlOnly(event) && event.code === 'KeyC') {
      if (term.hasSelection()) return false;
      if (event.type === 'keydown') stop();
      event.preventDefault();
      return false;
    }
    if (event.key === 'Tab' && (leaving || event.shiftKey)) {
      if (event.type === 'keyup') leaving = false;
      return false;
    }
    if (event.key === 'Escape') {
      if (event.type === 'keydown') leaving = true;
      return false;
    }
    if (event.type === 'keydown' && !['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) leaving = false;
    return true;
  });
  term.onData(typed);

  for (const button of buttons.querySelectorAll('button[data-key]')) {
    // A button pressed on a touch screen leaves the focus, and the
    // on-screen keyboard, with the terminal.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      const key = button.dataset.key;
      if (key === 'stop') stop();
      else typed(BUTTON_KEYS[key]);
      term.focus();
    });
  }
}
