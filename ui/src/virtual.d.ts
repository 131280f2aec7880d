declare module 'virtual:zelto-sprite' {
  const markup: string;
  export default markup;
}
declare module 'virtual:zelto-catalogue' {
  const texts: Record<string, Record<string, string>>;
  export default texts;
}
declare module 'virtual:zelto-pack' {
  const pack: string;
  export default pack;
}
