// Times the ring chart and the treemap of 10,000 items in Chromium: markup,
// insertion into the page and the layout that follows. A measurement to read,
// not a test: it prints the figures and always exits 0 when it ran.
import { launch, openPage, serve } from '../e2e/harness.mjs';

const ITEMS = Number(process.env.ZELTO_BENCH_ITEMS ?? 10000);
const RUNS = Number(process.env.ZELTO_BENCH_RUNS ?? 25);

const server = await serve('fixture');
const browser = await launch();
try {
  const { page, problems } = await openPage(browser);
  await page.goto(`${server.url}e2e/fixture.html`);
  await page.waitForFunction(() => window.zt?.ready === true);
  const result = await page.evaluate(
    ({ n, runs }) => {
      const cats = ['work', 'game', 'dev', 'music', 'movie', 'video', 'photo', 'cad', 'utility', 'system'];
      // Sizes spread over five orders of magnitude, as folder sizes are.
      let seed = 7;
      const rnd = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
      const size = () => Math.round(10 ** (3 + rnd() * 5));
      const disc = Array.from({ length: n }, (_, i) => ({
        id: `D:\\Folder ${i}`, value: size(), label: `Folder ${i}`, enter: `D:\\Folder ${i}`,
        color: `var(--c-${cats[i % 10]})`, parts: [size(), size(), size()],
      }));
      const tree = cats.map((id, c) => {
        const children = Array.from({ length: n / 10 }, (_, i) => ({ id: `${c}-${i}`, label: `Folder ${c}-${i}`, value: size(), path: `D:\\${id}\\${i}` }));
        return { id, label: id, value: children.reduce((s, x) => s + x.value, 0), children };
      });
      const stage = document.getElementById('stage');
      const time = (draw) => {
        const all = [];
        const markup = [];
        const parse = [];
        for (let r = 0; r < runs; r += 1) {
          stage.innerHTML = '';
          stage.getBoundingClientRect();
          const t0 = performance.now();
          const html = draw();
          markup.push(performance.now() - t0);
          const t1 = performance.now();
          stage.innerHTML = html;
          parse.push(performance.now() - t1);
          stage.getBoundingClientRect();
          document.body.offsetHeight;
          all.push(performance.now() - t0);
        }
        all.sort((a, b) => a - b);
        markup.sort((a, b) => a - b);
        parse.sort((a, b) => a - b);
        return {
          median: all[Math.floor(all.length / 2)],
          max: all[all.length - 1],
          markup: markup[Math.floor(markup.length / 2)],
          parse: parse[Math.floor(parse.length / 2)],
          nodes: stage.querySelectorAll('*').length,
        };
      };
      return {
        disc: time(() => window.zt.discChart(disc, { num: '12.3', unit: 'TB' }, { hot: disc[0].id })),
        treemap: time(() => window.zt.treemapView(tree, 'game', tree[1].children[0].path, 'Open')),
      };
    },
    { n: ITEMS, runs: RUNS },
  );
  for (const [name, r] of Object.entries(result)) {
    console.log(`${name}: ${ITEMS} items, median ${r.median.toFixed(1)} ms (markup ${r.markup.toFixed(1)} ms, insertion ${r.parse.toFixed(1)} ms), slowest ${r.max.toFixed(1)} ms of ${RUNS} runs (${r.nodes} elements)`);
  }
  if (problems.length) console.log('page problems:', problems);
} finally {
  await browser.close();
  await server.close();
}
