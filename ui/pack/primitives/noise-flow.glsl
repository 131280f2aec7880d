// Domain-warped smoke; its time offset walks a circle once every 16 beats.
vec2 prim(vec2 uv) {
  vec2 p = centred(uv) * uParams.x;
  float w = TAU * uBeat / 16.0;
  vec2 o = vec2(cos(w), sin(w)) * 1.5;
  vec2 q = vec2(fbm(p + o), fbm(p - o + vec2(5.2, 1.3)));
  float n = fbm(p + 2.0 * q + o * 0.5);
  float contrast = 1.0 + uEnergy * 1.5;
  float level = clamp(0.5 + (n - 0.5) * contrast, 0.0, 1.0);
  return vec2(level, clamp(uParams.y * (0.4 + 0.6 * n), 0.0, 1.0));
}
