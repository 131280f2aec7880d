// The AI connection card of the settings on the simulated back end.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openPage, scaled, serve } from './harness.mjs';

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function aiTab() {
  const opened = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  const { page } = opened;
  await page.goto(server.url);
  await page.waitForSelector('#drives .drive');
  await page.click('#drives .drive >> nth=0');
  await page.click('#scanForm button[type="submit"]');
  await page.waitForSelector('.map-disc .seg', { timeout: scaled(15000) });
  await page.click('#aiSetBtn');
  await page.waitForSelector('#setAiCard #aiKind');
  return opened;
}

const dotOn = (page) => page.evaluate(() => document.getElementById('aiDot')?.classList.contains('is-on'));

test('a provider fills its defaults, the test shows ms and model, an empty key field keeps the key', async () => {
  const { context, page, problems } = await aiTab();
  assert.equal(await page.getAttribute('#setTab-ai', 'aria-selected'), 'true');
  assert.equal(await page.inputValue('#aiKind'), 'open_ai_compatible');
  assert.equal(await page.getAttribute('#aiKey', 'placeholder'), 'A key is saved in the system keychain.');
  assert.equal(await page.getAttribute('#aiKey', 'type'), 'password');
  assert.ok(await page.isHidden('#aiTestOut'));
  assert.equal(await dotOn(page), true, 'a model and a stored key make the AI ready');
  assert.deepEqual(
    await page.$$eval('#aiKind option', (o) => o.map((x) => x.value)),
    ['anthropic', 'qiv', 'deepseek', 'deepseek_compatible', 'kimi', 'gemini', 'open_ai_compatible', 'ollama'],
  );

  await page.selectOption('#aiKind', 'kimi');
  await page.waitForFunction(() => document.getElementById('aiModel')?.value === 'kimi-k3.1-pro');
  assert.equal(await page.inputValue('#aiUrl'), 'https://api.moonshot.ai');
  assert.equal(await page.isChecked('#aiBig'), true);
  assert.equal(await page.textContent('#aiNote'), 'Handles large folder lists well.');
  assert.deepEqual(await page.$$eval('#aiModels option', (o) => o.map((x) => x.value)), [
    'kimi-k3.1-pro',
    'kimi-k3.1-pro-highspeed',
    'kimi-k3',
  ]);
  assert.equal(await page.getAttribute('#aiKey', 'placeholder'), '', 'a needed key that is not stored');
  assert.equal(await page.$('#aiThr'), null);

  await page.fill('#aiModel', '  kimi-k3 ');
  await page.click('#aiTest');
  assert.equal(await page.textContent('#aiTestOut'), 'Testing the connection…');
  assert.ok(await page.isDisabled('#aiTest'));
  await page.waitForSelector('#aiTestOut.ok');
  assert.equal(await page.textContent('#aiTestOut'), 'Connected in 412 ms (kimi-k3).');
  assert.ok(await page.isEnabled('#aiTest'));
  assert.equal(await page.inputValue('#aiKind'), 'kimi', 'testing saves nothing and keeps the card');

  // Back to the saved provider, whose key is stored: saving with the field empty keeps it.
  await page.selectOption('#aiKind', 'open_ai_compatible');
  await page.waitForFunction(() => document.getElementById('aiModel')?.value === 'gpt-4o-mini');
  await page.fill('#aiModel', 'gpt-5-mini');
  await page.click('#aiSave');
  await page.waitForSelector('#toast:not([hidden])');
  assert.equal(await page.textContent('#toast .toast-msg'), 'Settings saved.');
  assert.equal(await page.inputValue('#aiModel'), 'gpt-5-mini');
  assert.equal(await page.getAttribute('#aiKey', 'placeholder'), 'A key is saved in the system keychain.');
  assert.equal(await dotOn(page), true);

  // A provider without a stored key is saved, and the side bar's dot goes out.
  await page.selectOption('#aiKind', 'gemini');
  await page.waitForFunction(() => document.getElementById('aiModel')?.value === 'gemini-4-hydrogen');
  await page.click('#aiSave');
  await page.waitForFunction(() => !document.getElementById('aiDot')?.classList.contains('is-on'));
  // Typing a key and saving lights it again.
  await page.fill('#aiKey', 'AIza-typed');
  await page.click('#aiSave');
  await page.waitForFunction(() => document.getElementById('aiDot')?.classList.contains('is-on'));
  assert.equal(await page.inputValue('#aiKey'), '', 'the key is never shown again');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the judging model has a threshold slider, the local model no key field', async () => {
  const { context, page, problems } = await aiTab();
  await page.selectOption('#aiKind', 'qiv');
  await page.waitForSelector('#aiThr');
  assert.equal(await page.$('#aiBig'), null);
  assert.equal(await page.textContent('#aiThrVal'), '0.50');
  assert.deepEqual(
    await page.$eval('#aiThr', (s) => [s.min, s.max, s.step]),
    ['0.3', '0.95', '0.05'],
  );
  await page.$eval('#aiThr', (s) => {
    s.value = '0.7';
    s.dispatchEvent(new Event('input', { bubbles: true }));
  });
  assert.equal(await page.textContent('#aiThrVal'), '0.70');
  await page.click('#aiSave');
  await page.waitForSelector('#toast:not([hidden])');
  assert.equal(await page.textContent('#aiThrVal'), '0.70', 'the saved threshold comes back');

  await page.selectOption('#aiKind', 'ollama');
  await page.waitForFunction(() => document.getElementById('aiUrl')?.value === 'http://127.0.0.1:11434');
  assert.equal(await page.$('#aiKey'), null);
  assert.equal(await page.inputValue('#aiModel'), '');
  assert.equal(await page.textContent('#aiNote'), 'Runs on this computer; nothing leaves it.');
  assert.deepEqual(problems, []);
  await context.close();
});
