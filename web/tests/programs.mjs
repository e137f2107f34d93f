// The programs as programs.txt lists them, for the tests: each with its
// line and whether it is random (the random programs read nothing).
import fs from 'node:fs';

const LIST = new URL('../../programs.txt', import.meta.url);

export const LISTED = fs
  .readFileSync(LIST, 'utf8')
  .split('\n')
  .filter((line) => !/^\s*(#|$)/.test(line))
  .map((line) => {
    const [words, about] = [line.slice(0, line.indexOf('|')), line.slice(line.indexOf('|') + 1)];
    const [name, , ...traits] = words.trim().split(/\s+/);
    return { name, about: about.trim(), random: traits.includes('random') };
  });
export const PROGRAMS = LISTED.map(({ name }) => name);
export const RANDOM = LISTED.filter(({ random }) => random).map(({ name }) => name);
export const READS = new Set(LISTED.filter(({ random }) => !random).map(({ name }) => name));
