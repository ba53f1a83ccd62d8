// Makes the one-file page: the shim and the module go into the template's
// script with the performance study's free-space results, and the
// Content-Security-Policy allows exactly the page's own script and style by
// their hashes.
//   node make-page.mjs page.html shim.js quentravolis.wasm performance.tsv quentravolis.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const [template, shim, module, study, page] = process.argv.slice(2);

// The rows of docs/performance.tsv for free space, as the page's note uses
// them; taken from the study each time the page is made, so they cannot drift.
function studied() {
  const [header, ...rows] = readFileSync(study, 'utf8').trim().split('\n').map((line) => line.split('\t'));
  const column = (row, name) => row[header.indexOf(name)];
  return JSON.stringify(rows.filter((row) => column(row, 'environment') === 'free' &&
    column(row, 'segments') === '51' && column(row, 'diameter_mm') === '2').map((row) => ({
    band: column(row, 'band_mhz'), swr: column(row, 'swr_50'),
    minimumSwr: column(row, 'minimum_swr_50'), offset: column(row, 'minimum_offset_percent'),
  })));
}

let html = readFileSync(template, 'utf8')
  .replace('/*@SHIM@*/', () => readFileSync(shim, 'utf8').trim())
  .replace('/*@STUDY@*/[]', studied)
  .replace('@MODULE@', () => readFileSync(module).toString('base64'));
const hash = (tag) => {
  const [, body] = html.match(new RegExp(`<${tag}>([^]*?)</${tag}>`));
  return `'sha256-${createHash('sha256').update(body).digest('base64')}'`;
};
html = html.replace('@SCRIPT_HASH@', hash('script')).replace('@STYLE_HASH@', hash('style'));
writeFileSync(page, html);
