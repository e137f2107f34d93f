// xterm.js puts the rules it measures and colours (cell sizes, the palette,
// the cursor) into <style> elements of its own. The page's
// Content-Security-Policy allows style sheets from the site only, so those
// elements are refused; their text is carried over into a constructed style
// sheet, which the policy does not govern, whenever xterm changes it.
export function adoptStyles(element) {
  const sheet = new CSSStyleSheet();
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  const copy = () => {
    sheet.replaceSync([...element.querySelectorAll('style')].map((style) => style.textContent).join('\n'));
  };
  const watched = new WeakSet();
  const observer = new MutationObserver(() => {
    watchAll();
    copy();
  });
  // Each style element's text, and the places where xterm adds them: the
  // terminal's screen element, not the rows under it, which change at every
  // frame.
  function watchAll() {
    for (const style of element.querySelectorAll('style')) {
      if (watched.has(style)) continue;
      watched.add(style);
      observer.observe(style, { childList: true, characterData: true, subtree: true });
    }
  }
  return {
    watch() {
      for (const parent of element.querySelectorAll('.xterm, .xterm-screen')) {
        observer.observe(parent, { childList: true });
      }
      watchAll();
      copy();
    },
  };
}
