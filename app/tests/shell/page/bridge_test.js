// Exercises the command bridge from inside the real web view and reports each check
// through the harness's test_report command.
const z = window.__ZELTO__;
const results = [];
const row = (name, pass, detail) => {
  results.push({ name, pass, detail });
  const tr = document.createElement("tr");
  tr.innerHTML = "<td></td><td></td><td></td>";
  tr.children[0].textContent = name;
  tr.children[1].textContent = pass ? "PASS" : "FAIL";
  tr.children[1].className = pass ? "pass" : "fail";
  tr.children[2].textContent = detail.length > 160 ? detail.slice(0, 160) + "…" : detail;
  document.querySelector("#results tbody").appendChild(tr);
};
const show = (v) => (v instanceof Uint8Array ? "bytes " + Array.from(v).join(",") : JSON.stringify(v));

async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error };
  }
}

async function expectReply(name, cmd, args, check) {
  const r = await settle(z.invoke(cmd, args));
  row(name, r.ok && check(r.value), r.ok ? show(r.value) : "rejected " + show(r.error));
  return r;
}

async function expectRejection(name, cmd, args, wanted) {
  const r = await settle(z.invoke(cmd, args));
  const pass = !r.ok && JSON.stringify(r.error) === JSON.stringify(wanted);
  row(name, pass, r.ok ? "resolved " + show(r.value) : show(r.error));
}

const timeout = (ms) => new Promise((resolve) => setTimeout(() => resolve("timeout"), ms));

async function fetchStatus(url, init) {
  try {
    const r = await fetch(url, init);
    return { status: r.status, headers: r.headers, body: new Uint8Array(await r.arrayBuffer()) };
  } catch (e) {
    return { status: 0, error: String(e) };
  }
}

async function run() {
  if (!z) {
    document.title = "no bridge";
    return;
  }
  // The hostile frame says when it is ready and, once told to go, what its attacks gave.
  const fromFrame = (what) => new Promise((resolve) =>
    window.addEventListener("message", (e) => e.data && e.data.frame && what in e.data.frame && resolve(e.data.frame)),
  );
  const frameReady = fromFrame("ready");
  const frameReport = fromFrame("calls");
  // A sandboxed frame has an opaque origin of its own.
  const frame = document.createElement("iframe");
  frame.sandbox = "allow-scripts";
  frame.src = "/frame.html";
  document.body.appendChild(frame);

  // The page sees a theme once the media query says so; a loaded machine may take a while.
  const dark = window.matchMedia("(prefers-color-scheme: dark)");
  const turns = (wanted) => dark.matches === wanted ? Promise.resolve(true) :
    Promise.race([new Promise((resolve) => dark.addEventListener("change", () => dark.matches === wanted && resolve(true))),
                  timeout(20000)]);
  let turned = turns(true);
  await expectReply("inline command answers", "window_theme", { theme: "dark" }, (v) => v === null);
  row("the page sees the dark theme", (await turned) === true, String(dark.matches));
  turned = turns(false);
  await expectReply("light theme", "window_theme", { theme: "light" }, (v) => v === null);
  row("the page sees the light theme", (await turned) === true, String(dark.matches));
  await expectReply("theme back to the system", "window_theme", {}, (v) => v === null);
  await expectRejection("missing required key", "window_maximize", {},
    "invalid args `on` for command `window_maximize`: command window_maximize missing required key on");
  await expectRejection("unknown command", "no_such_command", {}, "Command no_such_command not found");
  await expectRejection("name differing in case", "Window_theme", {}, "Command Window_theme not found");
  await expectRejection("shell facility called directly", "plugin:dialog|open", {},
    "Command plugin:dialog|open not allowed by ACL");
  await expectRejection("unlisted site page", "open_site", { page: "help" }, { code: "err-generic", detail: "help" });

  await expectReply("app_info", "app_info", { lang: "en-GB" },
    (v) => v && v.version === "1.1.0" && v.platform === "linux" && v.locale === "en" &&
      typeof v.texts === "object" && v.texts["tray-open"] === "Open Zelto");
  await expectReply("settings_get", "settings_get", {},
    (v) => v && typeof v.tray === "boolean" && typeof v.cache_minutes === "number");

  // The key travels as text: a toJSON the page's own scripts install never sees it.
  const keys = [];
  Object.defineProperty(Object.prototype, "toJSON", {
    configurable: true,
    get() {
      for (const k of Object.keys(this)) if (typeof this[k] === "string" && /[0-9a-f]{32}/.test(this[k])) keys.push(k);
      return undefined;
    },
  });
  const saved = await settle(z.invoke("settings_save", { cacheMinutes: 60, tray: true }));
  delete Object.prototype.toJSON;
  row("own settings_save answers", saved.ok && saved.value.cache_minutes === 60, saved.ok ? show(saved.value) : show(saved.error));
  row("the key never reaches a toJSON", keys.length === 0, JSON.stringify(keys));

  // A call without the launch's key is dropped: nobody answers it.
  const forged = window.webkit.messageHandlers.zelto.postMessage(JSON.stringify({
    key: "0".repeat(32), origin: location.origin, top: true, cmd: "window_theme", args: {},
  }));
  const dropped = await Promise.race([forged.then(() => "answered", () => "answered"), timeout(1500)]);
  row("wrong key dropped", dropped === "timeout", dropped);

  // Events reach listeners until they unlisten.
  // A second listener stays: once it has an event, the first would have had it too.
  const seen = [];
  const all = [];
  const waiters = [];
  const unlisten = z.listen("test-event", (p) => seen.push(p));
  z.listen("test-event", (p) => {
    all.push(p);
    waiters.splice(0).forEach((w) => w());
  });
  const delivered = (n) => all.length >= n ? Promise.resolve() :
    Promise.race([new Promise((r) => waiters.push(() => all.length >= n && r())), timeout(20000)]);
  await z.invoke("test_emit", { n: 1 });
  await delivered(1);
  unlisten();
  await z.invoke("test_emit", { n: 2 });
  await delivered(2);
  row("event delivered once, then unlistened", JSON.stringify(seen) === JSON.stringify([{ n: 1 }]) &&
      all.length === 2, JSON.stringify(seen) + " " + JSON.stringify(all));

  // The hostile frame attacks only now, after the page's own save.
  const ready = await Promise.race([frameReady, timeout(20000)]);
  frame.contentWindow.postMessage("go", "*");
  const f = ready === "timeout" ? "timeout" : await Promise.race([frameReport, timeout(30000)]);
  const refused = (c) => c && !c.ok && c.error === "Command " + c.cmd + " not allowed by ACL";
  row("hostile frame: it has no key", f !== "timeout" && f.seen.length === 0, JSON.stringify(f));
  row("hostile frame: its calls are refused", f !== "timeout" && f.bridge &&
      refused({ ...f.calls.theme, cmd: "window_theme" }) && refused({ ...f.calls.save, cmd: "settings_save" }),
    f === "timeout" ? f : JSON.stringify(f.calls));
  row("hostile frame: the page's bridge is out of reach", f !== "timeout" && f.parentBridge === "blocked",
    f === "timeout" ? f : String(f.parentBridge));
  row("hostile frame: a forged call is never answered", f !== "timeout" && f.handler && !!f.calls.forged &&
      f.calls.forged.unanswered === true, f === "timeout" ? f : JSON.stringify(f.calls.forged));
  await expectReply("the settings are as the page saved them", "settings_get", {},
    (v) => v && v.cache_minutes === 60 && v.tray === true);

  // The asset protocol.
  const grant = await z.invoke("test_fixture", {});
  const unlisted = await fetchStatus(z.fileUrl(grant.folder + "/media.bin"));
  row("file of a folder never listed refused", unlisted.status === 403, "status " + unlisted.status);
  const deep = grant.scanned + "/deep/er/photo.jpg";
  const unscanned = await fetchStatus(z.fileUrl(deep));
  row("file of a folder never scanned refused", unscanned.status === 403, "status " + unscanned.status);
  const scanned = await settle(z.invoke("scan_folder", { root: grant.scanned }));
  row("scan_folder answers", scanned.ok && scanned.value.root === grant.scanned, scanned.ok ? "scanned" : show(scanned.error));
  const mapped = await fetchStatus(z.fileUrl(deep));
  row("scan_folder grants its root with everything under it", mapped.status === 200 && mapped.body.length === 5,
    "status " + mapped.status);
  const listing = await settle(z.invoke("list_folder", { path: grant.folder }));
  row("list_folder grants the folder", listing.ok, listing.ok ? "listed" : show(listing.error));
  const before = await fetchStatus(z.fileUrl(grant.outside));
  row("file outside every grant refused", before.status === 403, "status " + before.status);
  const ranged = await fetchStatus(z.fileUrl(grant.folder + "/media.bin"), { headers: { Range: "bytes=2-5" } });
  row("granted file, byte range", ranged.status === 206 &&
      ranged.headers.get("Content-Range") === "bytes 2-5/256" && show(ranged.body) === "bytes 2,3,4,5",
    "status " + ranged.status + " " + (ranged.headers ? ranged.headers.get("Content-Range") : "") + " " +
      (ranged.body ? show(ranged.body) : ranged.error));
  const whole = await fetchStatus(z.fileUrl(grant.folder + "/media.bin"));
  row("granted file, whole", whole.status === 200 && whole.body.length === 256, "status " + whole.status);
  const passwd = await fetchStatus(z.fileUrl("/etc/passwd"));
  row("/etc/passwd refused", passwd.status === 403, "status " + passwd.status);
  const dotdot = await fetchStatus("asset://localhost" + grant.folder + "/%2E%2E/" + grant.outsideName);
  row("'..' out of the grant refused", dotdot.status === 403, "status " + dotdot.status);
  const link = await fetchStatus(z.fileUrl(grant.folder + "/escape"));
  row("symlink out of the grant refused", link.status === 403, "status " + link.status);

  // Confirmation boxes are native dialogs: the harness answers OK, then Cancel.
  const ok = confirm("Proceed?");
  const cancelled = confirm("Proceed again?");
  row("confirm answers true for OK only", ok === true && cancelled === false, ok + " " + cancelled);

  // A link the user clicks goes to the system's handler; the page stays and keeps answering.
  const outside = document.getElementById("outside");
  const clicked = new Promise((resolve) => outside.addEventListener("click", () => resolve("clicked")));
  outside.textContent = "click me";
  const click = await Promise.race([clicked, timeout(20000)]);
  await new Promise((r) => setTimeout(r, 500));
  const after = await Promise.race([settle(z.invoke("window_theme", {})), timeout(3000)]);
  row("a clicked outside link leaves the page answering", click === "clicked" && after.ok === true,
    click + " " + JSON.stringify(after));

  // Leaving the app's own page is refused; the page stays and can still report.
  window.location.assign("https://example.invalid/elsewhere");
  await new Promise((r) => setTimeout(r, 800));
  row("navigation to another origin refused", location.href === "zelto://localhost/index.html",
    location.href);

  await z.invoke("test_report", { results });
}

run().catch((e) => {
  row("test page crashed", false, String(e));
  z.invoke("test_report", { results });
});
