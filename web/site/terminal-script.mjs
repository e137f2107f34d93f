// The terminal's script (terminal.js: xterm and the screen, terminal.mjs),
// loaded once, on the first ask: a script element, which the page's policy
// allows as a file of the site's own; in the site as one file, the script
// from its block (embedded.mjs).
import { EMBEDDED, runEmbeddedScript } from './embedded.mjs';

let loaded = null;

export function terminalScript() {
  if (EMBEDDED) {
    loaded ??= runEmbeddedScript('terminal.js').then(() => {
      if (!self.consoleTerminal) throw new Error('the terminal\'s script (terminal.js) did not run');
      return self.consoleTerminal;
    });
    return loaded;
  }
  loaded ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'terminal.js';
    script.onload = () => resolve(self.consoleTerminal);
    script.onerror = () => {
      loaded = null;
      script.remove();
      reject(new Error('the terminal\'s script (terminal.js) did not load'));
    };
    document.head.append(script);
  });
  return loaded;
}
