import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { formatAll, loadCatalogue, messageIds } from '../build/catalogue';

const FTL = [
  '# comment = not a message',
  '-brand = Zelto',
  'app-title = { -brand }',
  'greeting = Hello { $name }!',
  'plan-done = { $count ->',
  '    [one] Moved one item.',
  '   *[other] Moved { $count } items.',
  '}',
  'multi = First line',
  '    second line',
  'only-attr =',
  '    .title = An attribute only',
  'no-space= skipped by the id rule',
  '',
].join('\r\n');

describe('catalogue formatting', () => {
  it('lists ids the way the back end does', () => {
    expect(messageIds(FTL)).toEqual(['app-title', 'greeting', 'plan-done', 'multi', 'only-attr']);
  });

  it('formats every message without arguments', () => {
    const texts = formatAll('en', FTL);
    expect(texts['app-title']).toBe('Zelto');
    expect(texts.greeting).toBe('Hello {$name}!');
    expect(texts['plan-done']).toBe('Moved {$count} items.');
    expect(texts.multi).toBe('First line\nsecond line');
    expect('only-attr' in texts).toBe(false);
    expect('no-space' in texts).toBe(false);
  });

  it('refuses a file that does not parse', () => {
    expect(() => formatAll('en', 'broken = { $x')).toThrow(/en:/);
  });

  it('reads the catalogue beside ui/ and says when it is missing', () => {
    const root = mkdtempSync(join(tmpdir(), 'zelto-ui-'));
    const ui = join(root, 'ui');
    expect(() => loadCatalogue(ui)).toThrow(/no message catalogue/);
    const write = (lang: string, body: string) => {
      mkdirSync(join(root, 'i18n', 'locales', lang), { recursive: true });
      writeFileSync(join(root, 'i18n', 'locales', lang, 'main.ftl'), body);
    };
    write('en', 'app-title = Zelto\n');
    write('de', 'app-title = Zelto DE\n');
    const { texts, files } = loadCatalogue(ui);
    expect(texts.en['app-title']).toBe('Zelto');
    expect(texts.de['app-title']).toBe('Zelto DE');
    expect(files).toHaveLength(2);
  });
});
