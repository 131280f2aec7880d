import { describe, expect, it } from 'vitest';
import { crumbsOf, newHistory, pathKey, recordRoot } from '../src/workspace/nav';

describe('crumbsOf', () => {
  it.each([
    ['C:\\Users\\me', [['C:', 'C:\\'], ['Users', 'C:\\Users'], ['me', 'C:\\Users\\me']]],
    ['d:\\', [['D:', 'D:\\']]],
    ['/home/me/', [['/', '/'], ['home', '/home'], ['me', '/home/me']]],
    ['/', [['/', '/']]],
    ['\\\\NAS\\media', [['/', '\\\\'], ['NAS', '\\\\NAS'], ['media', '\\\\NAS\\media']]],
  ])('%s', (path, want) => {
    expect(crumbsOf(path).map((c) => [c.name, c.path])).toEqual(want);
  });
});

describe('navigation history', () => {
  it.each([
    ['C:\\Games\\', 'c:\\games'],
    ['/Home/Me/', '/Home/Me'],
    ['/', '/'],
  ])('key of %s is %s', (path, key) => expect(pathKey(path)).toBe(key));

  it('drops the forward entries when a new root is opened after going back', () => {
    const h = newHistory();
    for (const r of ['/a', '/b', '/c']) recordRoot(h, r, null);
    recordRoot(h, '/a', 0); // went back twice
    expect(h).toMatchObject({ list: ['/a', '/b', '/c'], pos: 0 });
    recordRoot(h, '/d', null);
    expect(h).toMatchObject({ list: ['/a', '/d'], pos: 1 });
  });

  it('does not repeat the root on screen and keeps the last 50', () => {
    const h = newHistory();
    recordRoot(h, 'C:\\x', null);
    recordRoot(h, 'c:\\X\\', null);
    expect(h.list).toEqual(['C:\\x']);
    for (let i = 0; i < 60; i += 1) recordRoot(h, `/r${i}`, null);
    expect(h.list).toHaveLength(50);
    expect(h.list[0]).toBe('/r10');
    expect(h.pos).toBe(49);
  });

  it('ignores a pending step outside the list', () => {
    const h = newHistory();
    recordRoot(h, '/a', null);
    recordRoot(h, '/b', 5);
    expect(h).toMatchObject({ list: ['/a', '/b'], pos: 1 });
  });
});
