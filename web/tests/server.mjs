// The test's web servers, both on 127.0.0.1 at ports of the system's choice:
//
// - serve(): the site, as any static server gives it: the files with their
//   content types and no other headers. `extra` maps further paths of the
//   site to files elsewhere (a test's own programs); `types` maps file
//   endings to content types in place of the usual ones (a server that
//   sends .js files as text/plain), `headers` adds headers to every answer
//   (X-Content-Type-Options: nosniff, under which a browser runs no script
//   of a wrong type). Its close() drops every connection,
//   so that the site is gone for a page that has it open. It records the
//   requests of the pages in `requests`, those of the site's service worker
//   in `worker`. holdBack(pathname) keeps the answers for a path waiting
//   until the function it returns is called (a slow network for one file).
// - trap(): the browsers' proxy for every other host. What reaches it is
//   recorded, with the page that asked where the request names one (its
//   Referer or Origin), and answered with 403. The browsers' own background
//   traffic comes here too, named by no page; the requests of HTTPS come as
//   CONNECT, without headers. forward(host, port) sends the requests for
//   that host to the test's server at that port instead, as a site served
//   under a name of another machine's (not a secure context) is reached.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.mjs': 'text/javascript',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.txt': 'text/plain',
};

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

export async function serve(root, extra = {}, { types = {}, headers = {} } = {}) {
  const typeOf = { ...TYPES, ...types };
  const requests = [];
  const worker = [];
  const held = new Map();
  const server = http.createServer(async (request, response) => {
    // The site's service worker fetches its own script (a request that says
    // so) and fills its cache itself (requests it is the referrer of): those
    // are not a page's, and the browsers report them apart from the pages'.
    const byWorker =
      request.headers['service-worker'] === 'script' || /\/service-worker\.js$/.test(request.headers.referer ?? '');
    (byWorker ? worker : requests).push(request.url);
    const pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = extra[pathname] ?? path.join(path.resolve(root), path.normalize(pathname === '/' ? '/index.html' : pathname));
    if (!(pathname in extra) && !file.startsWith(path.resolve(root) + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    await held.get(pathname);
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { ...headers, 'content-type': typeOf[path.extname(file)] ?? 'application/octet-stream' });
      response.end(data);
    });
  });
  const port = await listen(server);
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  const holdBack = (pathname) => {
    let release;
    held.set(pathname, new Promise((resolve) => (release = resolve)));
    return () => {
      held.delete(pathname);
      release();
    };
  };
  return { origin: `http://127.0.0.1:${port}`, requests, worker, close, holdBack };
}

export async function trap() {
  const requests = [];
  const forwarded = new Map();
  const server = http.createServer((request, response) => {
    const url = URL.canParse(request.url) ? new URL(request.url) : null;
    if (url !== null && forwarded.has(url.host)) {
      const onward = { host: '127.0.0.1', port: forwarded.get(url.host), path: `${url.pathname}${url.search}`, method: request.method, headers: request.headers };
      const asked = http.request(onward, (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      });
      asked.on('error', () => response.writeHead(502).end());
      request.pipe(asked);
      return;
    }
    requests.push({ request: `${request.method} ${request.url}`, from: request.headers.referer ?? request.headers.origin ?? null });
    response.writeHead(403).end();
  });
  server.on('connect', (request, socket) => {
    requests.push({ request: `CONNECT ${request.url}`, from: null });
    // The browser may drop the connection first.
    socket.on('error', () => {});
    socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
  });
  const port = await listen(server);
  const forward = (host, to) => forwarded.set(host, to);
  return { port, requests, forward, close: () => server.close() };
}
