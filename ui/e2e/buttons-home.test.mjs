// The buttons of the home screen and of the network question, and F1.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { NOT_READY, buttonSuite } from './buttons.mjs';
import { openPage } from './harness.mjs';

const shared = buttonSuite(['home', 'the network question']);

test('F1 asks for the guide, which says "not available" until it lands', async () => {
  const { context, page, problems } = await openPage(shared.browser, { viewport: { width: 1200, height: 800 } });
  await page.goto(shared.server.url);
  await page.waitForSelector('#drives .drive');
  await page.keyboard.press('F1');
  await page.waitForFunction((t) => document.querySelector('#toast .toast-msg')?.textContent === t, NOT_READY);
  assert.deepEqual(problems, []);
  await context.close();
});
