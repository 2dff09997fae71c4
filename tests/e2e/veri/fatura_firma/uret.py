#!/usr/bin/python3
# Builds the invoice screen's test company from the engine's refund test
# company (our own made-up invoices and ledger): three purchases, one sale,
# one damaged file, the March ledger, and one invoice whose embedded template
# tries every way out of its frame (script, event attribute, outside image,
# frame and style sheet).
import base64, pathlib, shutil

bu = pathlib.Path(__file__).resolve().parent
kaynak = bu.parents[3] / 'motor/tests/veri/iade_firma'

KOTU_SABLON = '''<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
  xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <xsl:template match="/">
    <html><head><link rel="stylesheet" href="http://127.0.0.1:9/dis.css"/>
    <style>h1 { color: #123456; }</style></head>
    <body>
      <h1 id="baslik">Sablon Fatura <xsl:value-of select="//cbc:ID[1]"/></h1>
      <p>Bu şablon faturanın kendi görünümüdür; içinde tehlikeli öğeler bulunur ve hiçbiri çalışmamalıdır.
      Satıcı ve alıcı bilgileri ile tutarlar burada gösterilir.</p>
      <script>try { window.top.__SABLON_BETIGI = 1; } catch (e) {} document.title = 'betik-calisti';</script>
      <img id="dis" src="http://127.0.0.1:9/iz.png" alt="dış"/>
      <img id="olay" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" onerror="window.top.__SABLON_OLAY = 1"/>
      <div id="tik" onclick="window.top.__SABLON_TIK = 1">tıkla</div>
      <iframe src="http://127.0.0.1:9/cerceve.html"></iframe>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
'''

def main():
    for d in ('1_Alis', '2_Satis', '3_eDefter'):
        shutil.rmtree(bu / d, ignore_errors=True)
        (bu / d).mkdir()
    for ad in ('ENR2025000000777.xml', 'TDR2025000000130.xml'):
        shutil.copy(kaynak / '1_Alis_Faturalari' / ad, bu / '1_Alis' / ad)
    shutil.copy(kaynak / '2_Satis_Faturalari/SAT2025000000011.xml', bu / '2_Satis')
    shutil.copy(kaynak / '3_eDefter/4810273659-202503-Y-000001.xml', bu / '3_eDefter')
    metin = (kaynak / '1_Alis_Faturalari/TDR2025000000101.xml').read_text(encoding='utf-8')
    b64 = base64.b64encode(KOTU_SABLON.encode('utf-8')).decode('ascii')
    ek = ('  <cac:AdditionalDocumentReference><cbc:ID>0f1e2d3c-0000-4000-8000-000000000101</cbc:ID>'
          '<cbc:DocumentType>xslt</cbc:DocumentType><cac:Attachment>'
          '<cbc:EmbeddedDocumentBinaryObject mimeCode="application/xml" filename="TDR2025000000101.xslt">'
          + b64 + '</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>\n')
    i = metin.index('  <cac:AccountingSupplierParty>')
    (bu / '1_Alis/TDR2025000000101.xml').write_text(metin[:i] + ek + metin[i:], encoding='utf-8')
    (bu / '1_Alis/bozuk.xml').write_text('<Invoice><cbc:ID>yarım', encoding='utf-8')

main()
