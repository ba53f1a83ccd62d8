// Makes the one-file page: the shim and the module go into the template's
// script, and the Content-Security-Policy allows exactly the page's own
// script and style by their hashes.
//   node make-page.mjs page.html shim.js quentravolis.wasm quentravolis.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const [template, shim, module, page] = process.argv.slice(2);
let html = readFileSync(template, 'utf8')
  .replace('/*@SHIM@*/', () => readFileSync(shim, 'utf8').trim())
  .replace('@MODULE@', () => readFileSync(module).toString('base64'));
const hash = (tag) => {
  const [, body] = html.match(new RegExp(`<${tag}>([^]*?)</${tag}>`));
  return `'sha256-${createHash('sha256').update(body).digest('base64')}'`;
};
html = html.replace('@SCRIPT_HASH@', hash('script')).replace('@STYLE_HASH@', hash('style'));
writeFileSync(page, html);
