// Shared by the driver scripts that zelto_desktop_uidriver loads into the real front end
// (the test puts this file before the driver's own): waiting for the page, and asking the
// test for real keys and clicks through test_step lines with the element's middle.
const z = window.__ZELTO__;
const $ = (id) => document.getElementById(id);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(cond, what, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = cond();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function middle(el) {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
}

async function ask(name, el, extra = {}) {
  await z.invoke('test_step', { step: { name, ...(el ? middle(el) : {}), ...extra } });
}
