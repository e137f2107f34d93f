// The terminal's height: as many rows, up to 25, as let its frame and the
// key row under it (#keys) be seen at once. That is in the visible part of
// the window (visualViewport: smaller with an on-screen keyboard up), and,
// where enough rows are left for it, on the page's first screen too, so
// that a run starts with the key row in view. Used by the early screen and
// the terminal alike, so that the one takes the other's place unchanged.
export const MOST_ROWS = 25;
export const FEWEST_ROWS = 4;
// Room left under the key row, in CSS pixels.
export const MARGIN = 8;

// The rows of `rowHeight` CSS pixels that fit in the frame `frame` (the
// terminal's element) where it is on the page.
export function rowsThatFit(frame, rowHeight) {
  const style = getComputedStyle(frame);
  const edges = ['paddingTop', 'paddingBottom', 'borderTopWidth', 'borderBottomWidth'].reduce((sum, side) => sum + parseFloat(style[side]), 0);
  const box = frame.getBoundingClientRect();
  const keys = document.getElementById('keys');
  // From the frame's end to the key row's, and a little room.
  const under = (keys === null ? 0 : Math.max(0, keys.getBoundingClientRect().bottom - box.bottom)) + MARGIN;
  const visible = window.visualViewport?.height ?? window.innerHeight;
  const whole = Math.floor((visible - edges - under) / rowHeight);
  const top = box.top + window.scrollY;
  const first = Math.floor((window.innerHeight - top - edges - under) / rowHeight);
  const rows = first >= FEWEST_ROWS ? Math.min(first, whole) : whole;
  return Math.max(FEWEST_ROWS, Math.min(MOST_ROWS, rows));
}

// Scrolls the page, where it must, so that the frame and the key row are
// in the visible part of the window.
export function keepInView(frame) {
  const viewport = window.visualViewport;
  const visibleTop = viewport?.offsetTop ?? 0;
  const visibleBottom = visibleTop + (viewport?.height ?? window.innerHeight);
  const keys = document.getElementById('keys') ?? frame;
  const top = frame.getBoundingClientRect().top;
  const bottom = keys.getBoundingClientRect().bottom + MARGIN / 2;
  if (bottom > visibleBottom) window.scrollBy(0, Math.min(bottom - visibleBottom, top - visibleTop));
  else if (top < visibleTop) window.scrollBy(0, top - visibleTop);
}

// The early screen `screen` in the frame, as many of its lines high as
// the terminal would have rows: fitted before the frame that first shows
// it (the page's style sheets may still be on their way as it is made).
export function fitEarlyScreen(screen, frame) {
  requestAnimationFrame(() => {
    const lineHeight = parseFloat(getComputedStyle(screen).lineHeight);
    if (lineHeight > 0) screen.style.height = `${rowsThatFit(frame, lineHeight) * lineHeight}px`;
  });
}
