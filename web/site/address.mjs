// The program that the page's address names (index.html#NAME).

// The names a program of the site may have: the address's name, if it is
// one, may name a module of the site.
export const PROGRAM_NAME = /^[a-z0-9_-]+$/;

// The name that the address gives, as written.
export function addressed() {
  const hash = location.hash.slice(1);
  try {
    return decodeURIComponent(hash);
  } catch {
    return hash;
  }
}
