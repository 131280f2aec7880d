// Metaballs on Lissajous orbits with whole frequencies, so every orbit closes in 16 beats.
vec2 prim(vec2 uv) {
  vec2 p = centred(uv);
  float w = TAU * uBeat / 16.0;
  float count = clamp(uParams.x, 2.0, 8.0);
  float size = uParams.y * (0.055 + uBass * 0.035);
  float field = 0.0;
  for (int i = 0; i < 8; i++) {
    float fi = float(i);
    if (fi >= count) break;
    float a = 1.0 + mod(fi, 3.0);
    float b = 1.0 + mod(fi + 1.0, 2.0);
    vec2 c = vec2(0.55 * sin(a * w + fi * 1.7), 0.32 * cos(b * w + fi * 2.3));
    float r = size * (0.8 + 0.4 * hash11(fi + uSeed));
    field += r * r / max(dot(p - c, p - c), 1e-4);
  }
  float edge = smoothstep(0.8, 1.2, field);
  return vec2(clamp(0.35 + 0.5 * edge + 0.15 * uBass, 0.0, 1.0), edge);
}
