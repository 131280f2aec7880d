// Parses every catalogue file with @fluent/syntax, an implementation independent of ours,
// and fails on any Junk entry, on an id defined twice, and on ids or argument names that
// differ from the English file.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { FluentParser, Visitor } from "@fluent/syntax";

const LOCALES = ["ko", "en", "ja", "zh", "es", "pt", "fr", "de"];
const dir = fileURLToPath(new URL("../locales/", import.meta.url));
const parser = new FluentParser({ withSpans: true });

class Variables extends Visitor {
  constructor() {
    super();
    this.names = new Set();
  }
  visitVariableReference(node) {
    this.names.add(node.id.name);
  }
}

function lineOf(text, offset) {
  return text.slice(0, offset).split("\n").length;
}

const problems = [];
const catalogues = {};
for (const code of LOCALES) {
  const file = `${dir}${code}/main.ftl`;
  const text = readFileSync(file, "utf8");
  const resource = parser.parse(text);
  const messages = new Map();
  for (const entry of resource.body) {
    if (entry.type === "Junk") {
      for (const note of entry.annotations) {
        problems.push(`${code}: line ${lineOf(text, note.span.start)}: ${note.code} ${note.message}`);
      }
    } else if (entry.type === "Message") {
      const id = entry.id.name;
      if (messages.has(id)) problems.push(`${code}: ${id} is defined twice`);
      const v = new Variables();
      v.visit(entry);
      messages.set(id, [...v.names].sort().join(","));
    }
  }
  catalogues[code] = messages;
}

const english = catalogues.en;
for (const code of LOCALES) {
  if (code === "en") continue;
  const mine = catalogues[code];
  for (const [id, args] of english) {
    if (!mine.has(id)) problems.push(`${code}: missing ${id}`);
    else if (mine.get(id) !== args) problems.push(`${code}: ${id} uses [${mine.get(id)}], English [${args}]`);
  }
  for (const id of mine.keys()) {
    if (!english.has(id)) problems.push(`${code}: not in English ${id}`);
  }
}

if (problems.length) {
  for (const p of problems) console.error(p);
  console.error(`catalogue check: ${problems.length} problem(s)`);
  process.exit(1);
}
console.log(`catalogue check: ${LOCALES.length} files, ${english.size} messages each, all parse`);
