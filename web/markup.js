// Markup of the page's drawings, made as text and put in at once: one parse
// costs less than a node and its attributes at a time. The beam's drawing
// (page.html) and the simulation's plots (plots.js) both use it.

export const escaped = (value) => String(value).replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('"', '&quot;');

// One element: `<name attributes/>`, or with `content` its text inside.
export function svg(name, attributes, content) {
  const listed = Object.entries(attributes).map(([key, value]) => ` ${key}="${escaped(value)}"`).join('');
  return content === undefined ? `<${name}${listed}/>` : `<${name}${listed}>${escaped(content)}</${name}>`;
}

// A whole drawing whose parts are markup already.
export function drawing(attributes, parts) {
  const listed = Object.entries(attributes).map(([key, value]) => ` ${key}="${escaped(value)}"`).join('');
  return `<svg xmlns="http://www.w3.org/2000/svg"${listed}>${parts.join('')}</svg>`;
}
