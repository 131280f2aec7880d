// The peer of the load bench: an MCP endpoint made with the official SDK (Streamable HTTP,
// JSON answers, no sessions) behind the same bearer check, offering a zelto_status tool
// whose reply has the shape of Zelto's.
//
//   node reference_server.mjs PORT TOKEN
import http from 'node:http';
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';

const [port, token] = process.argv.slice(2);

function status() {
  return {
    app: 'Zelto',
    drives: [{ fast_scan: false, free: 60035477504, fs: 'ext4', kind: 'fixed', label: 'vda', path: '/', total: 270553174016 }],
    open_folder: null,
    saved_scans: [],
    version: '1.1.0',
  };
}

function makeServer() {
  const server = new McpServer({ name: 'reference', version: '1.0.0' });
  server.registerTool('zelto_status', { title: 'Zelto status', description: 'status' }, async () => {
    const value = status();
    return { content: [{ type: 'text', text: JSON.stringify(value, null, 2) }], structuredContent: value };
  });
  return server;
}

http
  .createServer(async (req, res) => {
    if (req.headers.authorization !== `Bearer ${token}`) {
      res.writeHead(401, { 'Content-Type': 'application/json' }).end('{"error":"unauthorized"}');
      return;
    }
    const chunks = [];
    for await (const c of req) chunks.push(c);
    let body;
    try {
      body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    } catch {
      res.writeHead(400).end();
      return;
    }
    // Stateless: one server and transport per request, as the SDK's examples do it.
    const server = makeServer();
    const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: true });
    res.on('close', () => {
      transport.close();
      server.close();
    });
    await server.connect(transport);
    await transport.handleRequest(req, res, body);
  })
  .listen(Number(port), '127.0.0.1', () => console.log('listening'));
