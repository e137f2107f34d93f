// The programs as the build lists them, for the tests: each with its line,
// whether it is random (the random programs read nothing) and its sample run
// (tests/programs/samples/). The build writes them from programs.txt into
// its programs.json, whose path is WEB_PROGRAMS (web/CMakeLists.txt).
import fs from 'node:fs';

const LIST = process.env.WEB_PROGRAMS;
if (!LIST) throw new Error('WEB_PROGRAMS names no programs.json: run the tests from the build (ctest --preset web)');

const listed = JSON.parse(fs.readFileSync(LIST, 'utf8'));
export const LISTED = listed.map(({ name, about, random }) => ({ name, about, random }));
export const PROGRAMS = LISTED.map(({ name }) => name);
export const RANDOM = LISTED.filter(({ random }) => random).map(({ name }) => name);
export const READS = new Set(LISTED.filter(({ random }) => !random).map(({ name }) => name));

// Each program's sample: `answers`, the bytes it reads (empty for a random
// program), `out`, the bytes it writes for them (a random program's caption
// alone), and `status`, its exit status.
export const SAMPLES = Object.fromEntries(
  listed.map(({ name, sample }) => [
    name,
    {
      answers: sample.in === null ? Buffer.alloc(0) : fs.readFileSync(sample.in),
      out: fs.readFileSync(sample.out),
      status: Number(fs.readFileSync(sample.status, 'latin1').trim()),
    },
  ]),
);

// What a program shows before anything is typed, from its sample's output:
// the first line (up to CR LF) without its trailing blanks; for a program
// that reads, only up to its first colon, the end of its first prompt (the
// sample's answers are not in the output, so what follows the prompt runs
// on in the same line).
export function caption(name) {
  const out = SAMPLES[name].out.toString('latin1');
  let line = out.split('\r\n', 1)[0];
  if (READS.has(name) && line.includes(':')) line = line.slice(0, line.indexOf(':') + 1);
  return line.trimEnd();
}
