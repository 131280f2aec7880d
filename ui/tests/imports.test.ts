import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

// Modules that import each other in a circle half-run each other at load time and tie every
// screen to every other: the source imports form a tree of layers, and this keeps it one.
// Type-only and dynamic imports count too, so that a circle cannot come back through them.

type Graph = Map<string, string[]>;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|js|mjs)$/.test(name) && !name.endsWith('.d.ts') ? [path] : [];
  });
}

function resolveImport(from: string, specifier: string): string | null {
  if (!specifier.startsWith('.')) return null;
  const base = resolve(dirname(from), specifier.replace(/\?.*$/, ''));
  const tries = [base, `${base}.ts`, `${base}.js`, join(base, 'index.ts')];
  return tries.find((p) => existsSync(p) && statSync(p).isFile()) ?? null;
}

function importGraph(files: string[]): Graph {
  const known = new Set(files);
  return new Map(
    files.map((file) => {
      const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true);
      const targets = importedFiles.map((i) => resolveImport(file, i.fileName)).filter((p): p is string => p !== null && known.has(p));
      return [file, [...new Set(targets)]];
    }),
  );
}

// Each circle once, as the path from its first module back to it.
function findCycles(graph: Graph): string[][] {
  const cycles: string[][] = [];
  const state = new Map<string, 'open' | 'done'>();
  const stack: string[] = [];
  const visit = (node: string): void => {
    state.set(node, 'open');
    stack.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') cycles.push([...stack.slice(stack.indexOf(next)), next]);
      else if (!state.has(next)) visit(next);
    }
    stack.pop();
    state.set(node, 'done');
  };
  [...graph.keys()].sort().forEach((n) => state.has(n) || visit(n));
  return cycles;
}

describe('import cycles', () => {
  it('finds a circle, a self-import and none in a tree', () => {
    const g = (edges: Record<string, string[]>): Graph => new Map(Object.entries(edges));
    expect(findCycles(g({ a: ['b'], b: ['c'], c: ['a'] }))).toEqual([['a', 'b', 'c', 'a']]);
    expect(findCycles(g({ a: ['a'] }))).toEqual([['a', 'a']]);
    expect(findCycles(g({ a: ['b', 'c'], b: ['c'], c: [] }))).toEqual([]);
  });

  it('ui/src has none', () => {
    const src = join(__dirname, '..', 'src');
    const graph = importGraph(sourceFiles(src));
    expect(graph.size).toBeGreaterThan(50);
    const named = findCycles(graph).map((c) => c.map((p) => relative(src, p)).join(' -> '));
    expect(named).toEqual([]);
  });
});
