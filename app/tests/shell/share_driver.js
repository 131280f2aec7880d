// Loaded into the real front end by zelto_desktop_uidriver: opens the exchange dialog on
// the offline board, reads the listed demo posts, fills a want and asks the test for real
// clicks on the agreement box and the post button, then reports the own posts shown
// (test_report). Loaded after driver_lib.js.
const results = {};
try {
  await until(() => $('shareBtn')?.textContent.trim(), 'the page');
  $('shareBtn').click();
  await until(() => document.querySelectorAll('#dlg .sh-item').length > 0, 'the board');
  results.listed = document.querySelectorAll('#dlg .sh-item').length;
  results.mock = !!document.querySelector('#dlg .sh-mock');
  document.querySelector('#dlg .sh-tab[data-tab="post"]').click();
  await until(() => $('shFormKind'), 'the form');
  document.querySelector('#shFormKind [data-fkind="want"]').click();
  const set = (el, value) => {
    el.value = value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  set($('shTitle'), 'Wanted: <b>old maps</b>');
  const method = document.querySelector('[data-cm="0"]');
  method.value = 'telegram';
  method.dispatchEvent(new Event('change', { bubbles: true }));
  await until(() => document.querySelector('[data-cv="0"]'), 'the contact row');
  set(document.querySelector('[data-cv="0"]'), '@zelto_window');
  // The box sits at the end of the long form: bring it into the window first.
  $('shAgree').scrollIntoView({ block: 'center' });
  await until(() => {
    const r = $('shAgree').getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight;
  }, 'the box in view');
  await ask('click', $('shAgree'));
  await until(() => !$('shSubmit').disabled, 'the ready form').catch((e) => {
    throw new Error(`${e.message}: ${$('shWhy')?.textContent} agree=${$('shAgree')?.checked}`);
  });
  await ask('click', $('shSubmit'));
  await until(() => document.querySelector('#dlg .sh-done'), 'the own posts');
  results.mine = [...document.querySelectorAll('#dlg .sh-mine-list b')].map((b) => b.textContent);
  results.markup = document.querySelectorAll('#dlg .sh-mine-list b b').length;
} catch (e) {
  results.error = String(e?.message ?? e);
}
await z.invoke('test_report', { results });
await ask('done', null);
