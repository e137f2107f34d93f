// xterm.js puts the rules it measures and colours (cell sizes, the palette,
// the cursor, the scroll bar) into <style> elements of its own. The page's
// Content-Security-Policy allows style sheets from the site only, so a
// <style> element would be refused, and the refusal reported on the
// console. While the terminal is made, and for as long as it lives, the
// document makes a stand-in for every <style> asked of it: a <template>,
// which is never rendered and which the policy does not govern, marked
// data-style. Their text is carried over into a constructed style sheet,
// which the policy allows, whenever xterm changes it. (The page itself makes
// no <style> element of its own.) Written for xterm 6.0.0: the build stops
// with another (web/CMakeLists.txt).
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
