// Placeholder shell until the interface lands.
document.getElementById('kok').textContent = 'Orvanta açılıyor…';
