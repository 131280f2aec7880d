// Loaded into the real front end by zelto_desktop_uidriver after driver_lib.js: maps the
// fixture folder and opens its music folder's batch rename dialog with real clicks and
// keys, then reports what the preview showed (test_report).
const names = async (path) =>
  (await z.invoke('list_folder', { path })).entries.map((e) => e.name).sort();

const results = {};
try {
  const { folder } = await z.invoke('test_fixture', {});
  const music = `${folder}/Music`;
  // The page is up once the side bar has its texts and the folder field its default.
  await until(() => $('aiSetBtn')?.textContent.trim() && $('root')?.value, 'the page');
  await sleep(300);

  await ask('type', $('root'), { text: folder });
  await until(() => $('root').value === folder, 'the typed folder');
  await ask('key', null, { key: 'Return' });
  const side = await until(() => document.querySelector('.side-cat[data-cat="music"]:not([disabled])'), 'the map');
  await ask('click', side);
  const action = await until(() => document.querySelector('#folderBar [data-act="batch-rename"]'), 'the music panel');
  results.folder = document.querySelector('#panel .folder-card .card-path')?.textContent ?? null;
  await ask('click', action);
  await until(() => $('dlg')?.open && $('brOut')?.querySelector('.check.ok'), 'the preview');
  results.preview = {
    rule: $('brTpl').value,
    summary: $('brOut').querySelector('.check').textContent,
    ops: [...$('brOut').querySelectorAll('.ops li .op-path code:last-child')].map((c) => c.textContent),
    problems: [...$('brOut').querySelectorAll('.check.bad')].map((p) => p.textContent),
    planEnabled: !$('brPlan').disabled,
  };
  results.before = await names(music);
  await sleep(1500);
  await ask('shot', null, { file: 'rename-preview.png' });
  await sleep(300);
} catch (e) {
  results.error = String(e?.message ?? e);
}
await z.invoke('test_report', { results });
await ask('done', null);
