import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';
import { loadCatalogue } from './build/catalogue.ts';
import { buildPack } from './build/pack.ts';
import { spriteMarkup } from './build/sprite.ts';

const uiDir = fileURLToPath(new URL('.', import.meta.url));

// Build-time data for the page: the icon sprite (main script), the message catalogue
// (preview script only; the real back end carries its own) and the visualiser pack
// (a module of its own, loaded when the first music player opens).
function zeltoData(): Plugin {
  const ids: Record<string, string> = {
    'virtual:zelto-catalogue': '\0zelto-catalogue',
    'virtual:zelto-sprite': '\0zelto-sprite',
    'virtual:zelto-pack': '\0zelto-pack',
  };
  return {
    name: 'zelto-data',
    resolveId: (id) => ids[id],
    load(id) {
      if (id === '\0zelto-catalogue') {
        const { texts, files } = loadCatalogue(uiDir);
        files.forEach((f) => this.addWatchFile(f));
        return `export default ${JSON.stringify(texts)};`;
      }
      if (id === '\0zelto-pack') {
        const { text, files } = buildPack(uiDir);
        files.forEach((f) => this.addWatchFile(f));
        return `export default ${JSON.stringify(text)};`;
      }
      if (id === '\0zelto-sprite') {
        return `export default ${JSON.stringify(spriteMarkup(uiDir))};`;
      }
      return undefined;
    },
  };
}

// "--mode fixture" builds the browser tests' own page instead of the product.
export default defineConfig(({ mode }) => ({
  // Absolute asset paths: the shell answers unknown paths with the page itself.
  base: '/',
  plugins: [zeltoData()],
  build: {
    outDir: mode === 'fixture' ? 'e2e/.out' : 'dist',
    target: 'es2022',
    // Everything ships as a file of its own: fonts and images are never inlined.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: mode === 'fixture' ? 'e2e/fixture.html' : 'index.html',
      output: {
        entryFileNames: 'assets/[name]-[hash:8].js',
        chunkFileNames: 'assets/[name]-[hash:8].js',
        assetFileNames: 'assets/[name]-[hash:8][extname]',
      },
    },
  },
  server: { port: 32725, strictPort: true },
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
  },
}));
