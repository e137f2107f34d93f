// "Save output" in a test: the blob that the page's link offers is kept in
// the page, as window.__saved = {name, blob}, instead of being downloaded.
// Given to evaluateOnNewDocument (before the page's scripts), or to
// evaluate (from then on); self-contained, as both send its source.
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
