// The plain renderer: the theme drawing and six rings that breathe with the beat.
import type { Scene } from './moods';
import { drawingOf, themeOf, type Pack } from './pack';
import { canvasSize, type FrameRecord, type Renderer } from './renderer';

export const CANVAS_FILL = '#05040a';
export const RING_FALLBACK = '#3cc8d8';

/** Phase, opacity and radius of ring r (0-5) at a beat, for a canvas width. */
export function ringAt(r: number, beat: number, width: number): { phase: number; alpha: number; radius: number } {
  const phase = (((r + beat * 0.5) % 6) + 6) % 6 / 6;
  return { phase, alpha: 1 - phase, radius: phase * phase * width * 0.6 };
}

export class CanvasRenderer implements Renderer {
  readonly kind = 'canvas2d' as const;
  private readonly g: CanvasRenderingContext2D;
  private pack: Pack | null = null;
  private scene: Scene | null = null;
  private image: HTMLImageElement | null = null;
  private imageFor = '';
  private fixed: { width: number; height: number } | null = null;
  private frames = 0;

  constructor(private readonly canvas: HTMLCanvasElement) {
    const g = canvas.getContext('2d');
    if (!g) throw new Error('no 2d context');
    this.g = g;
  }

  setPack(pack: Pack): void {
    this.pack = pack;
    this.loadTheme();
  }

  setScene(scene: Scene): void {
    this.scene = scene;
    this.loadTheme();
  }

  // The host slows the beat and damps the features itself under reduced motion.
  setReducedMotion(): void {}

  setSafety(): void {}

  setFixedSize(size: { width: number; height: number } | null): void {
    this.fixed = size;
  }

  private loadTheme(): void {
    if (!this.pack || !this.scene || this.imageFor === this.scene.theme) return;
    const theme = themeOf(this.pack, this.scene.theme);
    this.imageFor = this.scene.theme;
    const img = new Image();
    img.onload = () => {
      if (this.imageFor === theme.slug || this.imageFor === this.scene?.theme) this.image = img;
    };
    img.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(drawingOf(theme.svg))}`;
  }

  frame(f: FrameRecord): void {
    const { width, height } = canvasSize(this.canvas, this.fixed);
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    const g = this.g;
    g.globalAlpha = 1;
    g.fillStyle = CANVAS_FILL;
    g.fillRect(0, 0, width, height);
    if (this.image?.complete) {
      const w = width * (1 + f.features.bass * 0.03);
      const h = (w * 1000) / 1600;
      g.globalAlpha = 0.6;
      g.drawImage(this.image, (width - w) / 2, (height - h) / 2, w, h);
    }
    const theme = this.pack && this.scene ? themeOf(this.pack, this.scene.theme) : null;
    g.strokeStyle = this.scene?.palette[3] ?? theme?.palette[3] ?? RING_FALLBACK;
    g.lineWidth = 2 + f.features.kick * 6;
    for (let r = 0; r < 6; r++) {
      const ring = ringAt(r, f.beat, width);
      g.globalAlpha = ring.alpha;
      g.beginPath();
      g.arc(width / 2, height / 2, ring.radius, 0, Math.PI * 2);
      g.stroke();
    }
    g.globalAlpha = 1;
    this.frames++;
  }

  destroy(): void {
    this.image = null;
    this.canvas.width = 1;
    this.canvas.height = 1;
  }

  stats(): Record<string, unknown> {
    return { frames: this.frames };
  }
}
