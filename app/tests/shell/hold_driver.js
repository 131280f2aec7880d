// Loaded into the real front end by zelto_desktop_uidriver: opens the holding area dialog,
// asks the test for real clicks on an item's box, the Trash button and the confirmation's
// button, and reports the areas and items shown before and after (test_report). Loaded after
// driver_lib.js.
function groups() {
  return [...document.querySelectorAll('#dlg .hold-group')].map(
    (g) => `${g.dataset.area}: ${[...g.querySelectorAll('[data-pick]')].map((b) => b.dataset.pick.split('/').pop()).join(' ')}`,
  );
}

const results = {};
try {
  const { service: pick } = await z.invoke('test_fixture', {});
  await until(() => $('holdBtn')?.textContent.trim(), 'the page');
  // The side bar's button is in the workspace, which shows only with a map.
  $('holdBtn').click();
  await until(() => document.querySelector('#dlg .hold-group'), 'the holding list');
  results.before = groups();
  const box = document.querySelector(`[data-pick="${CSS.escape(pick)}"]`);
  if (!box) throw new Error(`no box for ${pick}`);
  await ask('click', box);
  await until(() => !$('holdTrash').disabled, 'the pick');
  results.button = $('holdTrash').textContent;
  await ask('click', $('holdTrash'));
  await until(() => $('holdGo'), 'the confirmation');
  results.confirm = document.querySelector('#dlg .dlg-body')?.textContent ?? '';
  await ask('shot', null);
  await sleep(300);
  await ask('click', $('holdGo'));
  await until(() => !$('holdGo') && document.querySelector('#dlg .hold-group') && $('holdTrash')?.disabled, 'the list again');
  results.after = groups();
  results.toast = $('toast')?.textContent.trim() ?? null;
} catch (e) {
  results.error = String(e?.message ?? e);
}
await z.invoke('test_report', { results });
await ask('done', null);
