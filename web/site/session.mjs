// One run of a program: its worker (run.mjs), the lines the console's editor
// hands it, every byte it writes (kept whole for "Save output"), and its
// end: a status of its own, or a stop.
//
// A stop ends the worker at once, as a console's interrupt ends a program
// that does not catch it, and the run gets the status that a shell reports
// for such a program: 128 and the interrupt's signal number, 2.
import { LineEditor } from './console-input.mjs';
import { fileForWorker } from './embedded.mjs';
import { runWorker } from './start.mjs';
import { STOPPED_STATUS, word } from './words.mjs';

const END_WORKER_AFTER_MS = 1000;

export class Session {
  // name: the program; file: a File for standard input, or null for the
  // console; screen: where the run is shown (the terminal, or on the first
  // run the early screen, until moveTo() hands the run to the terminal);
  // transcript: where the run is read; say(key, ...args): the page's status
  // line, in words by key (words.mjs); refused(): what the page does when the worker's script does not load.
  // The worker starts at once, and the program as soon as its module is
  // there (start()).
  constructor({ name, file, screen, transcript, say, refused = () => {} }) {
    this.name = name;
    this.file = file;
    this.screen = screen;
    this.transcript = transcript;
    this.say = say;
    this.output = [];
    this.written = 0;
    this.done = false;
    this.left = false;
    this.editor = file
      ? null
      : new LineEditor({
          echo: (text) => this.screen.show(text),
          deliver: (line) => {
            this.transcript.add(line);
            this.send({ line }, [line.buffer]);
          },
          end: () => this.send({ end: true }),
        });
    // What is typed before the program starts waits for its start.
    this.waiting = [];
    this.worker = runWorker();
    this.worker.onmessage = ({ data }) => this.message(data);
    // An error of the script that ran has a message; one that did not load
    // has none.
    this.worker.onerror = (event) => {
      if (!event.message) refused();
      this.fail(event.message || word('could-not-start'));
    };
    transcript.begin();
    screen.begin();
    if (file) say('running-file', name, file.name, file.size);
    else say('running', name);
  }

  // The run from the early screen to the terminal (a promise of it), unless
  // it was left for another meanwhile. A run that has ended moves too: its
  // output and its end are shown on the terminal.
  moveTo(screen) {
    screen.then(
      (opened) => {
        if (this.left) return;
        this.screen.moveTo(opened);
        this.screen = opened;
      },
      (error) => this.fail(word('no-terminal', error?.message ?? error)),
    );
  }

  // Runs the compiled module (a promise of it).
  async start(module) {
    try {
      const compiled = await module;
      if (this.done) return;
      const { file, transfer } = fileForWorker(this.file);
      this.worker.postMessage({ start: { module: compiled, name: this.name, file } }, transfer);
      for (const [message, transfer] of this.waiting.splice(0)) this.worker.postMessage(message, transfer);
      this.waiting = null;
    } catch (error) {
      this.fail(String(error?.message ?? error));
    }
  }

  send(message, transfer = []) {
    if (this.waiting === null) this.worker.postMessage(message, transfer);
    else this.waiting.push([message, transfer]);
  }

  // Keys typed or text given at the console.
  typed(data) {
    if (!this.done) this.editor?.key(data);
  }

  message(data) {
    if (this.done) return;
    if (data.out) {
      this.output.push(data.out);
      this.written += data.out.byteLength;
      this.screen.show(data.out);
      this.transcript.add(data.out);
    } else if (data.err) {
      this.screen.show(data.err);
      this.transcript.add(data.err);
    } else if (data.trap) {
      this.trap = data.trap;
      this.screen.note(word('note-trap', data.trap));
    } else if ('exit' in data) {
      this.finish(data.exit);
    }
  }

  // The end of the run: on the screen under the output, and said once, in
  // the status line, with what the status means and what the screen left
  // out.
  finish(status) {
    this.close(true);
    this.transcript.end();
    this.screen.note(word('note-status', status));
    this.screen.end();
    this.say('ended', this.name, status, this.written, this.trap, this.screen.left ?? 0);
  }

  // Ctrl+C or Stop.
  interrupt() {
    if (this.done) return;
    this.close();
    this.transcript.end();
    this.screen.note(word('note-stopped'));
    this.screen.note(word('note-status', STOPPED_STATUS));
    this.screen.end();
    this.say('ended', this.name, STOPPED_STATUS, this.written, null, this.screen.left ?? 0);
  }

  fail(message) {
    if (this.done) return;
    this.close();
    this.screen.note(message);
    this.say('failed', message);
  }

  // The run left for another: its worker ends, and nothing more of it is
  // shown.
  leave() {
    this.close();
    this.left = true;
    this.screen.drop?.();
  }

  // The run's end: its worker ends. A worker whose program has ended
  // (`ended`) is ended a moment later: ending one that held a large run
  // can hold the page's thread for some 50 ms, which would come between the
  // run's end and its status on the screen.
  close(ended = false) {
    this.done = true;
    this.worker.onmessage = null;
    this.worker.onerror = null;
    const worker = this.worker;
    if (ended) setTimeout(() => worker.terminate(), END_WORKER_AFTER_MS);
    else worker.terminate();
  }

  save() {
    const blob = new Blob(this.output, { type: 'application/octet-stream' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `${this.name}-output.txt`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
  }
}
