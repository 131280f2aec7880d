// Loaded into the real front end by zelto_desktop_uidriver after driver_lib.js: walks the
// settings' AI card and asks the test for real keys and clicks, then reports what the page
// showed (test_report).
const results = { steps: [] };
try {
  const { service } = await z.invoke('test_fixture', {});
  // The page is up once the side bar has its texts and the saved connection is loaded.
  await until(() => $('aiSetBtn')?.textContent.trim() && $('aiDot'), 'the page');
  await sleep(500);
  results.dotBefore = $('aiDot').classList.contains('is-on');

  // The side bar's button is in the workspace, which shows only with a map; its click
  // handler opens the settings on the AI tab.
  $('aiSetBtn').click();
  await until(() => $('aiKind'), 'the AI card');
  results.kindBefore = $('aiKind').value;

  // Down the provider list to Kimi, one real key at a time; each choice redraws the card.
  while ($('aiKind').value !== 'kimi') {
    const select = $('aiKind');
    const was = select.value;
    select.focus();
    await ask('key', null, { key: 'Down' });
    await until(() => $('aiKind') !== select && $('aiKind').value !== was, `the provider after ${was}`);
    results.steps.push($('aiKind').value);
    if (results.steps.length > 8) throw new Error('Kimi never came');
  }
  results.kimi = {
    model: $('aiModel').value,
    url: $('aiUrl').value,
    big: $('aiBig')?.checked ?? null,
    keyPlaceholder: $('aiKey')?.placeholder ?? null,
    note: $('aiNote')?.textContent ?? null,
  };

  // The fake service's address, typed into the address field.
  await ask('type', $('aiUrl'), { text: service });
  await until(() => $('aiUrl').value === service, 'the typed address');

  await ask('click', $('aiTest'));
  await until(() => /\b(ok|bad)\b/.test($('aiTestOut').className), 'the test line', 45000);
  results.test = { ok: $('aiTestOut').classList.contains('ok'), text: $('aiTestOut').textContent };

  await ask('click', $('aiSave'));
  await until(() => !$('toast')?.hidden && $('toast')?.textContent.trim(), 'the saved toast');
  results.toast = $('toast').textContent.trim();
  await until(() => $('aiDot').classList.contains('is-on'), 'the ready dot', 5000).catch(() => {});
  results.dotAfter = $('aiDot').classList.contains('is-on');
  results.keyPlaceholderAfter = $('aiKey')?.placeholder ?? null;
  await ask('shot', null, { file: 'ai-card.png' });
  await sleep(300);
} catch (e) {
  results.error = String(e?.message ?? e);
}
await z.invoke('test_report', { results });
await ask('done', null);
