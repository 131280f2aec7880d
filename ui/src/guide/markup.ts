// Inline markup of the guide: code spans, bold, chapter links and button chips.
import { escapeHtml } from '../common/format';

/** Interface text -> icon markup of the chip that shows it. */
export type ChipIcons = Map<string, string>;

// Undoes escapeHtml, which writes numeric references.
function unescape(s: string): string {
  return s.replace(/&#(\d+);/g, (_, code: string) => String.fromCharCode(Number(code)));
}

export function inlineMarkup(source: string, chips: ChipIcons): string {
  let s = escapeHtml(source);
  const codes: string[] = [];
  // Code spans are set aside so nothing inside them becomes markup.
  s = s.replace(/`([^`]*)`/g, (_, code: string) => {
    codes.push(code);
    return `\u0000${codes.length - 1}\u0000`;
  });
  s = s.replace(/\*\*(.+?)\*\*/g, '<strong>$1</strong>');
  s = s.replace(/\[([^\]]+)\]\(#([a-z0-9-]+)\)/g, '<a href="#$2" data-chapter="$2">$1</a>');
  s = s.replace(/\[([^\]]+)\](?!\()/g, (_, label: string) => {
    const ic = chips.get(unescape(label));
    return ic ? `<span class="ui-btn">${ic}${label}</span>` : `<span class="ui-btn ui-btn--plain">${label}</span>`;
  });
  return s.replace(/\u0000(\d+)\u0000/g, (_, i: string) => `<code>${codes[Number(i)]}</code>`);
}

/** A caption as plain text, for titles and alternative texts. */
export function plainCaption(caption: string): string {
  return caption.replace(/\*\*|[[\]`]/g, '');
}
