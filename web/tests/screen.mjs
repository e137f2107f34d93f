// What a terminal of `columns` columns shows for the given bytes: its rows,
// each without its trailing blanks, and no empty rows at the end. Enough of
// a terminal for what the programs and the console's echo write: printable
// characters (a code point a cell), CR, LF, backspace, and lines that wrap at
// the last column; a backspace at the start of a wrapped row goes back to the
// last column of the row before (the page's terminal turns that on).
const decoder = new TextDecoder();

export function screenRows(bytes, columns = 80) {
  const text = typeof bytes === 'string' ? bytes : decoder.decode(bytes);
  const rows = [[]];
  let row = 0;
  let column = 0;
  let wrapPending = false;
  const wrapped = new Set();
  for (const c of text) {
    if (c === '\r') {
      column = 0;
      wrapPending = false;
    } else if (c === '\n') {
      row += 1;
      wrapPending = false;
      rows[row] ??= [];
    } else if (c === '\b') {
      if (wrapPending) wrapPending = false;
      else if (column > 0) column -= 1;
      else if (wrapped.has(row)) {
        wrapped.delete(row);
        row -= 1;
        column = columns - 1;
      }
    } else {
      if (wrapPending) {
        row += 1;
        column = 0;
        wrapPending = false;
        rows[row] ??= [];
        wrapped.add(row);
      }
      rows[row][column] = c;
      if (column === columns - 1) wrapPending = true;
      else column += 1;
    }
  }
  const shown = rows.map((cells) => Array.from(cells, (c) => c ?? ' ').join('').trimEnd());
  while (shown.length > 0 && shown[shown.length - 1] === '') shown.pop();
  return shown;
}
