import { beforeEach, describe, expect, it } from 'vitest';
import { siblingPath } from '../src/common/format';
import type { OpView, PlanView } from '../src/dialogs/opline';
import { confidenceText, groupOps, issueList } from '../src/dialogs/planreview';
import { appState, type AppInfo } from '../src/common/state';

function op(index: number, kind: OpView['kind'], src: string, dst: string, bytes = 0): OpView {
  return { index, kind, mode: kind === 'relocate' ? 'move' : null, src, dst, bytes };
}

beforeEach(() => {
  appState.info = {
    locale: 'en',
    texts: {
      'check-pass': 'All good',
      'issue-in-use': 'In use{ $apps }.',
      'issue-destination-exists': 'Exists.',
    },
  } as unknown as AppInfo;
});

describe('groupOps', () => {
  it('groups by destination folder without case, a rename by its source folder, in plan order', () => {
    const groups = groupOps([
      op(0, 'relocate', '/a/x', '/Dest/Music/x', 10),
      op(1, 'rename', '/keep/old.txt', '/keep/new.txt'),
      op(2, 'relocate', '/a/y', '/dest/music/y', 5),
      op(3, 'replace_with_link', '/dup/z', '/orig/z', 7),
      op(4, 'rename', '/keep/b.txt', '/keep/c.txt'),
    ]);
    expect(groups.map((g) => [g.folder, g.ops.map((o) => o.index), g.bytes])).toEqual([
      ['/Dest/Music', [0, 2], 15],
      ['/keep', [1, 4], 0],
      ['/orig', [3], 7],
    ]);
  });

  it('groups Windows paths by their folder too', () => {
    const groups = groupOps([op(0, 'relocate', 'C:\\a', 'D:\\x\\a'), op(1, 'relocate', 'C:\\b', 'd:\\X\\b'), op(2, 'relocate', 'C:\\c', 'D:\\c')]);
    expect(groups.map((g) => g.folder)).toEqual(['D:\\x', 'D:\\']);
  });
});

describe('check lines and numbers', () => {
  const view = (issues: PlanView['issues'], total = 0): PlanView => ({ plan: { plan_id: 'p', summary: '', ops: [] }, ops: [], issues, total_bytes: total });

  it('shows one bad line per issue with the applications, else one good line with the size', () => {
    const bad = issueList(view([{ op_index: 0, kind: 'in_use', path: '/a/<b>', apps: ['Word', 'Excel'] }, { op_index: 0, kind: 'destination_exists', path: '/c' }]));
    expect(bad.match(/class="check bad"/g)).toHaveLength(2);
    expect(bad).toContain('In use (Word, Excel).');
    expect(bad).toContain('<code>/a/&#60;b&#62;</code>');
    expect(issueList(view([], 2048))).toContain('All good · 2.0 KB');
    expect(issueList(view([], 0))).toMatch(/All good<\/span>/);
  });

  it.each([
    [0.936, '94%'],
    [0.5, '50%'],
    [1, '100%'],
    [0, '0%'],
  ])('confidence %d reads %s', (value, shown) => {
    expect(confidenceText(value)).toBe(shown);
  });

  it.each([
    ['/home/me/a.txt', 'b.txt', '/home/me/b.txt'],
    ['/a.txt', 'b.txt', '/b.txt'],
    ['C:\\Docs\\a.txt', 'b.txt', 'C:\\Docs\\b.txt'],
    ['C:\\a.txt', 'b.txt', 'C:\\b.txt'],
  ])('the sibling of %s named %s is %s', (path, name, sibling) => {
    expect(siblingPath(path, name)).toBe(sibling);
  });
});
