// What the tests watch in a page beyond its screen, the same way in every
// engine's driver. The functions given to the page are self-contained, as
// evaluate and evaluateOnNewDocument send their source.

// "Save output": the blob that the page's link offers is kept in the page,
// as window.__saved = {name, blob}, instead of being downloaded. Given to
// evaluateOnNewDocument (before the page's scripts) or to evaluate (from
// then on).
export function keepSavedOutput() {
  if (window.__savedBlobs !== undefined) return;
  const blobs = new Map();
  window.__savedBlobs = blobs;
  window.__saved = null;
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (object) => {
    const url = createObjectURL.call(URL, object);
    blobs.set(url, object);
    return url;
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!this.download) return click.call(this);
    window.__saved = { name: this.download, blob: blobs.get(this.href) };
  };
}

// The bytes "Save output" offers on `page`, whose page keeps them
// (keepSavedOutput): the button pressed and the kept blob read back.
export async function savedBytes(page) {
  await page.click('#save');
  const base64 = await page.evaluate(async () => {
    const bytes = new Uint8Array(await window.__saved.blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// The moment `caption` is first on the screen (the early screen of the
// page's first run, or the terminal's; on the floor's pages of the tests,
// which have no terminal, their #output), as
// window.__captionAt (performance.now(), which counts from the start of the
// navigation); null until then. For evaluateOnNewDocument; a caption of
// undefined watches nothing.
export function timeCaption(caption) {
  window.__captionAt = null;
  if (caption === undefined || caption === null) return;
  const observer = new MutationObserver(() => {
    const shown = Array.from(document.querySelectorAll('.early-screen, .xterm-rows, #output'), (screen) => screen.textContent);
    if (shown.some((text) => text.replace(/\u00a0/g, ' ').includes(caption))) {
      window.__captionAt = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { subtree: true, childList: true, characterData: true });
}

// The terminal's rows as `page` shows them, without trailing blanks and
// without the empty rows at the end.
export async function shownRows(page) {
  const shown = await page.evaluate(() =>
    Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()),
  );
  while (shown.length > 0 && shown[shown.length - 1] === '') shown.pop();
  return shown;
}

// The rows of `page` once `condition` holds of them; the test fails, showing
// them, after `timeout` ms.
export async function waitForRows(page, what, condition, timeout = 20_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const shown = await shownRows(page);
    if (condition(shown)) return shown;
    if (Date.now() > end) throw new Error(`${what}: not on the screen after ${timeout} ms; it shows:\n${shown.join('\n')}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Whether the rows show the run's end.
export const ended = (shown) => shown.some((row) => /^exit status \d+$/.test(row));

// Ctrl and `key` pressed on `page`.
export async function pressCtrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// A mouse drag on `page`'s terminal over the first word of its first row,
// the terminal's own selection made as a user makes it.
export function selectFirstWord(page) {
  return page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen');
    const box = screen.getBoundingClientRect();
    const row = document.querySelector('.xterm-rows > div').getBoundingClientRect();
    const at = (x) => ({ clientX: box.left + x, clientY: row.top + row.height / 2, bubbles: true, button: 0, buttons: 1, detail: 1 });
    screen.dispatchEvent(new MouseEvent('mousedown', at(1)));
    document.dispatchEvent(new MouseEvent('mousemove', at(60)));
    document.dispatchEvent(new MouseEvent('mouseup', at(60)));
  });
}
