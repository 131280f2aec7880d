// The settings' MCP tab on the simulated back end: the switch, the port check, the token,
// the how-tos and the activity log.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openPage, serve } from './harness.mjs';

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

test('the MCP tab starts the server, refuses a low port and shows how to connect', async () => {
  const { context, page, problems } = await openPage(browser, { viewport: { width: 1400, height: 900 } });
  await page.goto(`${server.url}?demo=mcp&lang=en`);
  await page.waitForSelector('#mcpState');
  assert.equal(await page.getAttribute('#setTab-mcp', 'aria-selected'), 'true');
  assert.equal(await page.textContent('#mcpState'), 'Stopped');
  assert.equal(await page.textContent('#mcpLog'), 'No activity yet.');
  assert.equal(await page.textContent('#mcpTok'), `zlt_${'•'.repeat(16)}cdef`);

  await page.check('#mcpOn');
  await page.waitForSelector('#mcpState.ok');
  assert.equal(await page.textContent('#mcpState'), 'Running at http://127.0.0.1:39300/mcp');
  assert.equal(await page.textContent('#toast .toast-msg'), 'The MCP server is running.');
  assert.equal(await page.$$eval('#mcpLog tr', (r) => r.length), 4);
  assert.equal(await page.$$eval('#mcpLog tr.is-bad', (r) => r.length), 1);

  await page.fill('#mcpPort', '80');
  await page.click('#mcpApply');
  await page.waitForFunction(() => document.querySelector('#toast .toast-msg')?.textContent?.includes('1024'));
  assert.equal(await page.inputValue('#mcpPort'), '39300', 'the stored status is drawn again');

  await page.click('#mcpShow');
  await page.waitForFunction(() => document.getElementById('mcpTok')?.textContent?.length === 68);
  await page.click('#mcpShow');
  await page.waitForFunction(() => document.getElementById('mcpTok')?.textContent?.includes('•'));

  await page.click('[data-client="vscode"]');
  assert.match(await page.textContent('.mcp-snippet'), /"servers"/);
  assert.match(await page.textContent('.mcp-snippet'), /--mcp-stdio/);
  await page.click('[data-client="http"]');
  assert.match(await page.textContent('.mcp-snippet'), /Authorization: Bearer <TOKEN>/);
  assert.equal(await page.textContent('[data-copy="0"]'), 'Copy with token');

  await page.uncheck('#mcpOn');
  await page.waitForSelector('#mcpState:not(.ok)');
  assert.equal(await page.textContent('#toast .toast-msg'), 'The MCP server stopped.');
  assert.deepEqual(problems, []);
  await context.close();
});
