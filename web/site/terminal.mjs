// The terminal's script (terminal.js, built with xterm): the screen, for
// the page, which loads this script once the first run has shown its
// caption (terminal-script.mjs).
import { Screen } from './screen.mjs';

self.consoleTerminal = { Screen };
