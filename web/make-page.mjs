// Makes the one-file page: the shim, the simulation panel and the program's
// module go into the template's script, nec2c's module gzipped beside them
// with the panel's worker as its text, the panel's style into the style;
// the Content-Security-Policy allows exactly the page's own script and
// style by their hashes.
//   node make-page.mjs page.html shim.js quentravolis.wasm nec2c.wasm simulation.js engine-worker.js simulation.css quentravolis.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

const [template, shim, module, engine, simulation, worker, style, page] = process.argv.slice(2);
const source = (path) => readFileSync(path, 'utf8').trim();

// gzip's header carries no name and no time here: the same module makes the
// same page.
let html = readFileSync(template, 'utf8')
  .replace('/*@SHIM@*/', () => source(shim))
  .replace('/*@SIMULATION@*/', () => source(simulation))
  .replace('/*@SIMULATION_STYLE@*/', () => source(style))
  .replace('/*@WORKER@*/\'\'', () => JSON.stringify(source(worker)))
  .replace('@MODULE@', () => readFileSync(module).toString('base64'))
  .replace('@ENGINE@', () => gzipSync(readFileSync(engine), { level: 9 }).toString('base64'));
const hash = (tag) => {
  const [, body] = html.match(new RegExp(`<${tag}>([^]*?)</${tag}>`));
  return `'sha256-${createHash('sha256').update(body).digest('base64')}'`;
};
html = html.replace('@SCRIPT_HASH@', hash('script')).replace('@STYLE_HASH@', hash('style'));
writeFileSync(page, html);
