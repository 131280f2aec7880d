// Toast, dialog frame and busy overlay in a real browser, on the tests' own page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openPage, serve } from './harness.mjs';

let server;
let browser;
before(async () => {
  server = await serve('fixture');
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function fixture() {
  const opened = await openPage(browser);
  await opened.page.goto(`${server.url}e2e/fixture.html`);
  await opened.page.waitForFunction(() => window.zt?.ready === true);
  return opened;
}

const parentOf = (page, id) => page.evaluate((i) => document.getElementById(i)?.parentElement?.id || document.getElementById(i)?.parentElement?.tagName, id);

test('the toast follows the dialog and comes back when it closes', async () => {
  const { context, page, problems } = await fixture();
  await page.evaluate(() => window.zt.showToast('Saved'));
  assert.equal(await parentOf(page, 'toast'), 'BODY');
  await page.evaluate(() => window.zt.openDialog('Title', '<p>Body</p>', window.zt.closeButton()));
  assert.equal(await parentOf(page, 'toast'), 'dlg', 'moved into the open dialog');
  assert.equal(await page.evaluate(() => document.getElementById('dlg').lastElementChild.id), 'toast');
  assert.ok(await page.isVisible('#toast'), 'visible above the modal layer');

  // Refilling the open dialog keeps the toast.
  await page.evaluate(() => window.zt.openDialog('Other', '<p>Two</p>', ''));
  assert.equal(await parentOf(page, 'toast'), 'dlg');
  assert.equal(await page.textContent('#dlg h3'), 'Other');

  await page.click('#dlg .x');
  assert.equal(await page.evaluate(() => document.getElementById('dlg').open), false);
  await page.waitForFunction(() => document.getElementById('toast')?.parentElement === document.body);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a toast shown while the dialog is open goes into it', async () => {
  const { context, page, problems } = await fixture();
  await page.evaluate(() => window.zt.openDialog('Title', '<p>Body</p>', ''));
  await page.evaluate(() => window.zt.showToast('Hello', { label: 'Undo', run: () => (window.ran = true) }));
  assert.equal(await parentOf(page, 'toast'), 'dlg');
  await page.click('#toast button');
  assert.equal(await page.evaluate(() => window.ran), true);
  assert.ok(await page.isHidden('#toast'));
  assert.equal(await page.evaluate(() => document.getElementById('dlg').open), true, 'the action does not close the dialog');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the dialog closes on its backdrop and on data-close, not on its content', async () => {
  const { context, page, problems } = await fixture();
  const isOpen = () => page.evaluate(() => document.getElementById('dlg').open);
  await page.evaluate(() => window.zt.openDialog('Title', '<p id="inside">Body</p>', window.zt.closeButton(), 'wide'));
  assert.equal(await page.getAttribute('#dlg', 'class'), 'wide');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'dlg');
  await page.click('#inside');
  assert.equal(await isOpen(), true);
  await page.click('#dlg footer [data-close]');
  assert.equal(await isOpen(), false);

  await page.evaluate(() => window.zt.openDialog('Title', '<p>Body</p>', ''));
  assert.equal(await page.getAttribute('#dlg', 'class'), '');
  await page.mouse.click(5, 5);
  assert.equal(await isOpen(), false, 'a click on the backdrop closes');

  await page.evaluate(() => window.zt.openDialog('Title', '<p>Body</p>', ''));
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(), false);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the dialog escapes its title', async () => {
  const { context, page, problems } = await fixture();
  await page.evaluate(() => window.zt.openDialog('<img src=x onerror=alert(1)>', '', ''));
  assert.equal(await page.textContent('#dlg h3'), '<img src=x onerror=alert(1)>');
  assert.equal(await page.$('#dlg img'), null);
  assert.equal(await page.$('#dlg .help-link'), null, 'no help chapter for this title');
  assert.deepEqual(problems, []);
  await context.close();
});

test('dialogs with a guide chapter get a help link', async () => {
  const { context, page, problems } = await fixture();
  await page.evaluate(() => window.zt.openDialog(window.zt.text('ws-history'), '', ''));
  assert.equal(await page.getAttribute('#dlg header .help-link', 'data-help-chapter'), 'undo');
  await page.evaluate(() => window.zt.openDialog(window.zt.text('net-confirm-title'), '', ''));
  assert.equal(await page.getAttribute('#dlg header .help-link', 'data-help-chapter'), 'nas');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the busy overlay sits before the dialog footer while a dialog is open', async () => {
  const { context, page, problems } = await fixture();
  await page.evaluate(() => {
    window.zt.openDialog('Title', '<p>Body</p>', window.zt.closeButton());
    window.finish = null;
    window.zt.withBusy('run', new Promise((r) => (window.finish = r)));
  });
  await page.waitForSelector('#busy:not([hidden])');
  const place = await page.evaluate(() => {
    const b = document.getElementById('busy');
    return { parent: b.parentElement.id, next: b.nextElementSibling?.tagName, inline: b.classList.contains('is-inline') };
  });
  assert.deepEqual(place, { parent: 'dlg', next: 'FOOTER', inline: true });
  await page.click('#dlg .x');
  // The dialog's close event, which moves the overlay back, is queued as a task.
  await page.waitForFunction(() => document.getElementById('busy')?.parentElement === document.body);
  await page.evaluate(() => window.finish());
  await page.waitForSelector('#busy', { state: 'hidden' });
  assert.deepEqual(problems, []);
  await context.close();
});

test('the preview back end feeds the overlay with a scheduled run', async () => {
  const { context, page, problems } = await fixture();
  await page.evaluate(() => window.zt.emit('work-progress', { stage: 'run', done: 1, total: 4, name: 'Games' }));
  await page.waitForSelector('#busy:not([hidden])');
  assert.equal(await page.getAttribute('#busy .busy-bar', 'aria-valuenow'), '25');
  await page.evaluate(() => window.zt.emit('work-progress', { stage: 'end' }));
  await page.waitForSelector('#busy', { state: 'hidden' });
  assert.deepEqual(problems, []);
  await context.close();
});
