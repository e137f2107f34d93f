// xterm.js puts the rules it measures and colours (cell sizes, the palette,
// the cursor, the scroll bar) into <style> elements of its own. The page's
// Content-Security-Policy allows style sheets from the site only, so a
// <style> element would be refused, and the refusal reported on the
// console. While the terminal is made, and for as long as it lives, the
// document makes a stand-in for every <style> asked of it: a <template>,
// which is never rendered and which the policy does not govern, marked
// data-style. Their text is carried over into a constructed style sheet,
// which the policy allows, whenever xterm changes it. (The page itself makes
// no <style> element of its own.)
//
// Its DOM renderer also gives a cell a colour of its own (a selected cell's
// background, a colour given in RGB) by writing the cell's style attribute,
// which the policy refuses as an inline style: styleCellsByObject sets the
// same declarations through the element's style object instead, which the
// policy does not govern.
//
// Written for xterm 6.0.0: the build stops with another (web/CMakeLists.txt).
const createElement = Document.prototype.createElement;

function standIns() {
  Document.prototype.createElement = function (name, options) {
    if (typeof name === 'string' && name.toLowerCase() === 'style') {
      const standIn = createElement.call(this, 'template');
      standIn.dataset.style = '';
      return standIn;
    }
    return createElement.call(this, name, options);
  };
}

export function adoptStyles(element) {
  standIns();
  const sheet = new CSSStyleSheet();
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  const copy = () => {
    sheet.replaceSync(Array.from(element.querySelectorAll('template[data-style]'), (style) => style.textContent).join('\n'));
  };
  const watched = new WeakSet();
  const observer = new MutationObserver(() => {
    watchAll();
    copy();
  });
  // Each stand-in's text, and the places where xterm adds them: the
  // terminal's elements down to its screen, not the rows under it, which
  // change at every frame.
  function watchAll() {
    for (const style of element.querySelectorAll('template[data-style]')) {
      if (watched.has(style)) continue;
      watched.add(style);
      observer.observe(style, { childList: true, characterData: true, subtree: true });
    }
  }
  return {
    watch() {
      for (const parent of element.querySelectorAll('.xterm, .xterm-screen, .xterm-scrollable-element')) {
        observer.observe(parent, { childList: true });
      }
      observer.observe(element, { childList: true });
      watchAll();
      copy();
    },
  };
}

// Replaces the row builder's _addStyle(element, declarations) of `term`'s
// DOM renderer (xterm 6.0.0: its one way to a style attribute), for every
// terminal of the page.
export function styleCellsByObject(term) {
  const rows = term._core?._renderService?._renderer?.value?._rowFactory;
  const builder = rows === undefined ? undefined : Object.getPrototypeOf(rows);
  if (typeof builder?._addStyle !== 'function') {
    throw new Error('xterm-styles.mjs: no _addStyle in the DOM renderer\'s row factory of this xterm');
  }
  builder._addStyle = function (element, declarations) {
    element.style.cssText += `${declarations};`;
  };
}
