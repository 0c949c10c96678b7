// sos-server's /play/: a folder of files with their types, gzip when the browser takes it,
// caching by content, its safety headers, and nothing outside the folder, whatever the path says.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./browser-harness');

// One request with the path sent exactly as given (no normalising of "..").
function Request(server, method, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port: server.port, method, path: target, headers, timeout: 10000},
      (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks)}));
      });
    request.on('timeout', () => request.destroy(new Error(method + ' ' + target + ' timed out')));
    request.on('error', reject);
    request.end();
  });
}

// index.html, a hashed wasm file with its .gz, a page script, a symlink inside and one leading
// out, a hidden file, a sub-folder; and a secret beside the folder.
function Fixture() {
  const root = h.TempFolder('sos-web-static-');
  const web = path.join(root, 'play');
  fs.mkdirSync(path.join(web, 'sub'), {recursive: true});
  fs.writeFileSync(path.join(root, 'secret.txt'), 'secret beside the folder');
  fs.writeFileSync(path.join(web, 'index.html'), '<!doctype html><title>x</title>');
  const wasm = Buffer.concat([Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]), Buffer.alloc(4000, 7)]);
  fs.writeFileSync(path.join(web, 'sos.0123456789ab.wasm'), wasm);
  fs.writeFileSync(path.join(web, 'sos.0123456789ab.wasm.gz'), zlib.gzipSync(wasm));
  fs.writeFileSync(path.join(web, 'page.js'), 'var page = 1;\n');
  fs.writeFileSync(path.join(web, '.hidden'), 'hidden');
  fs.writeFileSync(path.join(web, 'sub', 'inner.js'), 'var inner = 1;\n');
  fs.symlinkSync(path.join(root, 'secret.txt'), path.join(web, 'out.txt'));
  fs.symlinkSync(path.join(web, 'page.js'), path.join(web, 'alias.js'));
  return {root, web, wasm};
}

async function WithFixtureServer(body) {
  const fixture = Fixture();
  const server = await h.StartServer({web: fixture.web});
  try {
    await body(server, fixture);
  } finally {
    await server.stop();
    fs.rmSync(fixture.root, {recursive: true, force: true});
  }
}

function ExpectSafetyHeaders(answer, what) {
  assert.equal(answer.headers['x-content-type-options'], 'nosniff', what);
  const policy = answer.headers['content-security-policy'] || '';
  assert.match(policy, /default-src 'none'/, what);
  assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'/, what);
  assert.doesNotMatch(policy, /unsafe-inline|\*/, what);
}

h.RunCases([
  ['the files go with their types, caching and safety headers, and / still answers true', () =>
    WithFixtureServer(async (server, fixture) => {
      const root = await Request(server, 'GET', '/');
      assert.equal(root.status, 200);
      assert.equal(root.body.toString(), 'true');

      const moved = await Request(server, 'GET', '/play');
      assert.equal(moved.status, 301);
      assert.equal(moved.headers.location, '/play/');

      const index = await Request(server, 'GET', '/play/');
      assert.equal(index.status, 200);
      assert.equal(index.headers['content-type'], 'text/html; charset=utf-8');
      assert.equal(index.headers['cache-control'], 'no-cache');
      assert.match(index.headers.etag, /^"[0-9a-f]{16}"$/);
      assert.equal(index.body.toString(), fs.readFileSync(path.join(fixture.web, 'index.html'), 'utf8'));
      ExpectSafetyHeaders(index, 'index.html');

      const script = await Request(server, 'GET', '/play/page.js');
      assert.equal(script.headers['content-type'], 'text/javascript; charset=utf-8');
      const alias = await Request(server, 'GET', '/play/alias.js');
      assert.equal(alias.status, 200, 'a symlink inside the folder is served');
      assert.equal(alias.body.toString(), 'var page = 1;\n');

      const head = await Request(server, 'HEAD', '/play/index.html');
      assert.equal(head.status, 200);
      assert.equal(head.body.length, 0);
      const post = await Request(server, 'POST', '/play/index.html');
      assert.equal(post.status, 405);
    })],

  ['the hashed wasm file: gzip when accepted, kept for good, and a matching ETag answers 304', () =>
    WithFixtureServer(async (server, fixture) => {
      const target = '/play/sos.0123456789ab.wasm';
      const plain = await Request(server, 'GET', target);
      assert.equal(plain.status, 200);
      assert.equal(plain.headers['content-type'], 'application/wasm');
      assert.equal(plain.headers['content-encoding'], undefined);
      assert.deepEqual(plain.body, fixture.wasm);
      assert.equal(plain.headers['cache-control'], 'public, max-age=31536000, immutable');
      assert.equal(plain.headers.vary, 'Accept-Encoding');
      ExpectSafetyHeaders(plain, 'wasm');

      const zipped = await Request(server, 'GET', target, {'Accept-Encoding': 'br, gzip;q=0.8'});
      assert.equal(zipped.headers['content-encoding'], 'gzip');
      assert.ok(zipped.body.length < fixture.wasm.length, 'the gzip file is sent');
      assert.deepEqual(zlib.gunzipSync(zipped.body), fixture.wasm);
      assert.notEqual(zipped.headers.etag, plain.headers.etag, 'each encoding has its own ETag');
      const refused = await Request(server, 'GET', target, {'Accept-Encoding': 'gzip;q=0'});
      assert.equal(refused.headers['content-encoding'], undefined, 'q=0 refuses gzip');

      for (const [etag, encoding] of [[plain.headers.etag, 'identity'], [zipped.headers.etag, 'gzip']]) {
        const again = await Request(server, 'GET', target, {'If-None-Match': 'W/"other", ' + etag, 'Accept-Encoding': encoding});
        assert.equal(again.status, 304, encoding);
        assert.equal(again.body.length, 0);
        assert.equal(again.headers.etag, etag);
      }
      const stale = await Request(server, 'GET', target, {'If-None-Match': '"0000000000000000"'});
      assert.equal(stale.status, 200);
    })],

  ['nothing outside the folder, no listing, and a bad path is a 404', () =>
    WithFixtureServer(async (server) => {
      const refused = [
        '/play/../secret.txt', '/play/%2e%2e/secret.txt', '/play/%2E%2E%2Fsecret.txt', '/play/..%2fsecret.txt',
        '/play/out.txt', '/play/sub', '/play/sub/', '/play/sub/inner.js', '/play/sub%2finner.js', '/play/.hidden',
        '/play/sos.0123456789ab.wasm.gz', '/play/missing.js', '/play/%zz', '/play/%', '/play/index.html%00.js',
        '/play//etc/passwd', '/play/%5c..%5csecret.txt',
      ];
      for (const target of refused) {
        const answer = await Request(server, 'GET', target);
        assert.equal(answer.status, 404, target);
        assert.doesNotMatch(answer.body.toString(), /secret beside|inner/, target);
      }
      // The server is still up and serving.
      assert.equal((await Request(server, 'GET', '/play/page.js')).status, 200);
    })],

  ['without a built client /play/ says how to build it, and / still answers true', async () => {
    const server = await h.StartServer({web: path.join(h.TempFolder('sos-web-none-'), 'not-built')});
    try {
      const answer = await Request(server, 'GET', '/play/');
      assert.equal(answer.status, 404);
      assert.match(answer.body.toString(), /scripts\/web/);
      assert.equal((await Request(server, 'GET', '/')).body.toString(), 'true');
    } finally {
      await server.stop();
    }
  }],
]);
