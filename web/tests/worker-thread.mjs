// The site's worker (its script, run.js, as the site serves it) in a thread
// of node's, for reads.test.mjs: the worker's globals (postMessage,
// onmessage) given by the thread's port, and
// a start message's file given as bytes (fileBytes) made a File here, and
// {batch: [messages]} given to the worker one after another in one go (a
// start and the lines that are there before the program reads).
import fs from 'node:fs';
import vm from 'node:vm';
import { parentPort, workerData } from 'node:worker_threads';

globalThis.onmessage = null;
globalThis.postMessage = (message, transfer) => parentPort.postMessage(message, transfer);
// A classic script, run as a worker runs it.
vm.runInThisContext(fs.readFileSync(workerData.run, 'utf8'), { filename: workerData.run });
const give = (data) => {
  if (data.start?.fileBytes) {
    const { fileBytes, ...start } = data.start;
    data = { start: { ...start, file: new File([fileBytes], 'answers.txt') } };
  }
  globalThis.onmessage({ data });
};
parentPort.on('message', (data) => {
  if (data.batch) data.batch.forEach(give);
  else give(data);
});
parentPort.postMessage({ ready: true });
