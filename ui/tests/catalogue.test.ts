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

  it('prefers the real catalogue over the stand-in', () => {
    const root = mkdtempSync(join(tmpdir(), 'zelto-ui-'));
    const ui = join(root, 'ui');
    const write = (dir: string, body: string) => {
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, 'main.ftl'), body);
    };
    write(join(ui, 'preview-texts', 'en'), 'app-title = Stand-in\n');
    expect(loadCatalogue(ui).texts.en['app-title']).toBe('Stand-in');

    write(join(root, 'i18n', 'locales', 'en'), 'app-title = Real\n');
    write(join(root, 'i18n', 'locales', 'de'), 'app-title = Echt\n');
    const { texts, files } = loadCatalogue(ui);
    expect(texts.en['app-title']).toBe('Real');
    expect(texts.de['app-title']).toBe('Echt');
    expect(files).toHaveLength(2);
  });
});
