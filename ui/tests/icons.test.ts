import sprite from 'virtual:zelto-sprite';
import { describe, expect, it } from 'vitest';
import { flagSvg } from '../src/common/flags';
import { icon } from '../src/common/icons';

const NAMES =
  'logo work game dev video cad utility music movie photo system link move hybrid verify ai undo rename clock dup drives library globe scan shield settings box flag share export play tag folder textbox eye help external display sun moon x plus minus maximize minimize shuffle repeat repeat-one skip-back skip-forward pause volume mute'.split(
    ' ',
  );

describe('icon sprite', () => {
  it('holds the 53 symbols and nothing else', () => {
    const ids = [...sprite.matchAll(/<symbol id="i-([a-z-]+)"/g)].map((m) => m[1]);
    expect(ids.sort()).toEqual([...NAMES].sort());
    expect(sprite).not.toMatch(/<script|on\w+=/i);
  });

  it('draws custom categories with the tag symbol', () => {
    expect(icon('u7')).toContain('href="#i-tag"');
    expect(icon('game', 'big')).toContain('class="icon big"');
    expect(icon('x"><b>')).not.toContain('<b>');
  });
});

describe('flags', () => {
  it('draws the eight languages and falls back to the en flag', () => {
    for (const code of ['ko', 'en', 'ja', 'zh', 'es', 'pt', 'fr', 'de']) {
      expect(flagSvg(code)).toContain('viewBox="0 0 30 20"');
    }
    expect(flagSvg('xx')).toBe(flagSvg('en'));
  });
});
