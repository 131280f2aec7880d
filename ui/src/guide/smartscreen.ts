// The operating system's words in its warning for an installer from an unknown
// publisher, as the install chapter's figure shows them.

export interface WarningWords {
  title: string;
  body: string;
  more: string;
  app: string;
  publisher: string;
  unknown: string;
  run: string;
  dontRun: string;
}

export const WARNING_WORDS: Record<string, WarningWords> = {
  en: {
    title: 'Your computer was protected',
    body: 'The system stopped an app from an unknown publisher from starting. Running it might put your computer at risk.',
    more: 'More info',
    app: 'App:',
    publisher: 'Publisher:',
    unknown: 'Unknown publisher',
    run: 'Run anyway',
    dontRun: "Don't run",
  },
  ko: {
    title: 'PC 보호됨',
    body: '시스템이 알 수 없는 게시자의 앱이 시작되지 않도록 막았습니다. 이 앱을 실행하면 PC가 위험해질 수 있습니다.',
    more: '추가 정보',
    app: '앱:',
    publisher: '게시자:',
    unknown: '알 수 없는 게시자',
    run: '실행',
    dontRun: '실행 안 함',
  },
  ja: {
    title: 'PC は保護されました',
    body: 'システムは不明な発行元のアプリの起動を停止しました。このアプリを実行すると、PC が危険にさらされる可能性があります。',
    more: '詳細情報',
    app: 'アプリ:',
    publisher: '発行元:',
    unknown: '不明な発行元',
    run: '実行',
    dontRun: '実行しない',
  },
  zh: {
    title: '已保护你的电脑',
    body: '系统已阻止一个来自未知发布者的应用启动。运行此应用可能会导致你的电脑面临风险。',
    more: '更多信息',
    app: '应用:',
    publisher: '发布者:',
    unknown: '未知发布者',
    run: '仍要运行',
    dontRun: '不运行',
  },
  es: {
    title: 'Se protegió el equipo',
    body: 'El sistema impidió que se iniciara una aplicación de un editor desconocido. Ejecutarla podría poner en riesgo el equipo.',
    more: 'Más información',
    app: 'Aplicación:',
    publisher: 'Editor:',
    unknown: 'Editor desconocido',
    run: 'Ejecutar de todas formas',
    dontRun: 'No ejecutar',
  },
  pt: {
    title: 'O computador foi protegido',
    body: 'O sistema impediu que um aplicativo de um editor desconhecido fosse iniciado. Executá-lo pode colocar o computador em risco.',
    more: 'Mais informações',
    app: 'Aplicativo:',
    publisher: 'Editor:',
    unknown: 'Editor desconhecido',
    run: 'Executar mesmo assim',
    dontRun: 'Não executar',
  },
  fr: {
    title: 'Votre ordinateur a été protégé',
    body: "Le système a empêché le démarrage d'une application d'un éditeur inconnu. L'exécuter pourrait mettre votre ordinateur en danger.",
    more: 'Informations complémentaires',
    app: 'Application :',
    publisher: 'Éditeur :',
    unknown: 'Éditeur inconnu',
    run: 'Exécuter quand même',
    dontRun: 'Ne pas exécuter',
  },
  de: {
    title: 'Der Computer wurde geschützt',
    body: 'Das System hat den Start einer App eines unbekannten Herausgebers verhindert. Die Ausführung kann den Computer gefährden.',
    more: 'Weitere Informationen',
    app: 'App:',
    publisher: 'Herausgeber:',
    unknown: 'Unbekannter Herausgeber',
    run: 'Trotzdem ausführen',
    dontRun: 'Nicht ausführen',
  },
};
