// Small flag drawings for the language menu, on a 30 x 20 canvas.
const FRAME = '<rect x=".5" y=".5" width="29" height="19" rx="2" fill="none" stroke="#000" stroke-opacity=".18"/>';

function star(cx: number, cy: number, r: number, fill: string): string {
  const pts: string[] = [];
  for (let i = 0; i < 10; i += 1) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rr = i % 2 ? r * 0.4 : r;
    pts.push(`${(cx + rr * Math.cos(a)).toFixed(2)},${(cy + rr * Math.sin(a)).toFixed(2)}`);
  }
  return `<polygon points="${pts.join(' ')}" fill="${fill}"/>`;
}

function bars(x: number, y: number, rot: number, pattern: string): string {
  // One trigram: three bars, split where the pattern says "0".
  const rows = [...pattern].map((b, i) => {
    const yy = y - 1.6 + i * 1.3;
    return b === '1'
      ? `<rect x="${x - 2}" y="${yy}" width="4" height=".8"/>`
      : `<rect x="${x - 2}" y="${yy}" width="1.7" height=".8"/><rect x="${x + 0.3}" y="${yy}" width="1.7" height=".8"/>`;
  });
  return `<g transform="rotate(${rot} ${x} ${y})">${rows.join('')}</g>`;
}

function usStripes(): string {
  let s = '<rect width="30" height="20" fill="#fff"/>';
  for (let i = 0; i < 13; i += 2) s += `<rect y="${(i * 20) / 13}" width="30" height="${20 / 13}" fill="#b22234"/>`;
  return `${s}<rect width="12" height="${(20 * 7) / 13}" fill="#3c3b6e"/>`;
}

const FLAGS: Record<string, () => string> = {
  ko: () =>
    '<rect width="30" height="20" fill="#fff"/>' +
    '<path d="M15 6a4 4 0 0 1 0 8a2 2 0 0 1 0-4a2 2 0 0 0 0-4z" fill="#003478"/>' +
    '<path d="M15 6a4 4 0 0 0 0 8a2 2 0 0 0 0-4a2 2 0 0 1 0-4z" fill="#cd2e3a" transform="rotate(180 15 10)"/>' +
    `<g fill="#000">${bars(7, 5, -34, '111')}${bars(23, 15, -34, '000')}${bars(23, 5, 34, '101')}${bars(7, 15, 34, '010')}</g>`,
  en: usStripes,
  ja: () => '<rect width="30" height="20" fill="#fff"/><circle cx="15" cy="10" r="6" fill="#bc002d"/>',
  zh: () =>
    '<rect width="30" height="20" fill="#de2910"/>' +
    star(5, 5, 3, '#ffde00') +
    star(10, 2, 1, '#ffde00') +
    star(12, 4, 1, '#ffde00') +
    star(12, 7, 1, '#ffde00') +
    star(10, 9, 1, '#ffde00'),
  es: () => '<rect width="30" height="20" fill="#aa151b"/><rect y="5" width="30" height="10" fill="#f1bf00"/>',
  pt: () =>
    '<rect width="30" height="20" fill="#009c3b"/><path d="M15 2.5 27 10 15 17.5 3 10z" fill="#ffdf00"/>' +
    '<circle cx="15" cy="10" r="4.2" fill="#002776"/>',
  fr: () =>
    '<rect width="30" height="20" fill="#fff"/><rect width="10" height="20" fill="#002395"/>' +
    '<rect x="20" width="10" height="20" fill="#ed2939"/>',
  de: () =>
    '<rect width="30" height="20" fill="#000"/><rect y="6.67" width="30" height="6.67" fill="#dd0000"/>' +
    '<rect y="13.33" width="30" height="6.67" fill="#ffce00"/>',
};

export function flagSvg(code: string): string {
  const draw = FLAGS[code] ?? FLAGS.en;
  return (
    '<svg class="flag" viewBox="0 0 30 20" width="30" height="20" aria-hidden="true">' +
    `<clipPath id="flag-clip-${code in FLAGS ? code : 'en'}"><rect width="30" height="20" rx="2"/></clipPath>` +
    `<g clip-path="url(#flag-clip-${code in FLAGS ? code : 'en'})">${draw()}</g>${FRAME}</svg>`
  );
}
