import { beforeEach, describe, expect, it } from 'vitest';
import { appState, type AppInfo } from '../src/common/state';
import { categoryIds, categoryName, clueLabel, errorText, issueText, modeDesc, modeIcon, modeLabel, text, textWith } from '../src/common/text';

const texts: Record<string, string> = {
  'err-generic': 'The task could not be completed.',
  'scan-failed': 'This folder cannot be opened.',
  'busy-elapsed': '{ $secs } s',
  'busy-count': '{$done} of {  $total  }',
  'issue-in-use': 'In use{ $apps }',
  'issue-source-missing': 'The source cannot be found.',
  'mix-video': 'Videos',
  'link-only': 'Link only',
  'link-only-desc': 'Leaves a link.',
  'copy-verify': 'Copy and verify',
  'copy-verify-desc': 'Copies, then compares.',
  'move-files': 'Move',
  'cat-game': 'Games',
  empty: '',
};

beforeEach(() => {
  appState.info = { texts, locale: 'en' } as unknown as AppInfo;
  appState.rules = { custom: [{ id: 'u1', name: 'Lectures' }], folders: [], clues: [] };
});

describe('text and textWith', () => {
  it('falls back to the id', () => {
    expect(text('no-such-id')).toBe('no-such-id');
    expect(text('empty')).toBe('');
    appState.info = null;
    expect(text('scan-failed')).toBe('scan-failed');
  });

  it.each([
    ['busy-elapsed', { secs: 12 }, '12 s'],
    ['busy-elapsed', {}, ' s'],
    ['busy-count', { done: 3, total: '7' }, '3 of 7'],
    ['busy-count', { done: 3, total: null }, '3 of '],
    ['no-such-id', { x: 1 }, 'no-such-id'],
  ])('%s with %o -> %j', (id, args, want) => {
    expect(textWith(id, args)).toBe(want);
  });

  it('does not treat inherited names as arguments', () => {
    expect(textWith('busy-elapsed', Object.create({ secs: 5 }))).toBe(' s');
  });
});

describe('errorText', () => {
  it.each([
    [{ code: 'scan-failed', detail: '' }, 'This folder cannot be opened.'],
    [{ code: 'scan-failed', detail: 'Permission denied' }, 'This folder cannot be opened. (Permission denied)'],
    [{ code: 'not-in-catalogue', detail: 'x' }, 'The task could not be completed. (x)'],
    [{ code: 'not-in-catalogue' }, 'The task could not be completed.'],
    ['disk on fire', 'disk on fire'],
    [{ code: 7, detail: 'x' }, '[object Object]'],
    [null, 'null'],
  ])('%o -> %s', (error, want) => {
    expect(errorText(error)).toBe(want);
  });
});

describe('small lookups', () => {
  it.each([
    ['in_use', ['Word', 'Excel'], 'In use (Word, Excel)'],
    ['in_use', [], 'In use'],
    ['source_missing', [], 'The source cannot be found.'],
  ])('issueText(%s, %o)', (kind, apps, want) => {
    expect(issueText(kind, apps)).toBe(want);
  });

  it.each([
    ['@video', 'Videos'],
    ['*:/Windows/Temp', '*:\\Windows\\Temp'],
    ['.docx', '.docx'],
  ])('clueLabel(%s)', (clue, want) => {
    expect(clueLabel(clue)).toBe(want);
  });

  it('labels relocation modes, joining the combined one', () => {
    expect(modeLabel('copy_verify_and_link')).toBe('Copy and verify + Link only');
    expect(modeLabel('move')).toBe('Move');
    expect(modeIcon('move_and_link')).toBe('hybrid');
    expect(modeIcon('copy_verify_and_link')).toBe('verify');
    expect(modeDesc('link_only')).toBe('Leaves a link.');
  });

  it('names built-in and custom categories', () => {
    expect(categoryIds()).toEqual([
      'work', 'game', 'dev', 'music', 'movie', 'video', 'photo', 'cad', 'utility', 'system', 'u1',
    ]);
    expect(categoryName('game')).toBe('Games');
    expect(categoryName('u1')).toBe('Lectures');
    expect(categoryName('u9')).toBe('u9');
  });
});
